/*
 * Pins the exact text of each card list and checks that reading it back restores the same natural
 * codes in the same order. Malformed samples must yield no list at all, while empty text is a
 * valid empty list.
 */
#include "hokm/card_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "hokm/cards.h"

namespace hokm {
namespace {

TEST(DeckText, TwoDigitsPerCode) {
    const std::vector<int> codes{14, 2, 47, 59, 9};
    EXPECT_EQ(deck_text(codes), "1402475909");
    EXPECT_EQ(parse_deck_text("1402475909"), codes);
    EXPECT_EQ(parse_deck_text(""), std::vector<int>{});
}

TEST(DeckText, MalformedIsRejected) {
    // In turn: odd length, a non-digit, code 1 with rank 1, code 60 past the last suit, odd length
    // again, and a minus sign.
    for (const char* bad : {"140", "14x2", "0114", "1460", " 14", "-1"}) EXPECT_FALSE(parse_deck_text(bad)) << bad;
}

TEST(ZaminText, OrderingCodesInPlayOrder) {
    // Under Naras the ace of suit 1 travels as 17 and the 2 of suit 0 as 14.
    const std::vector<int> played{card_code(1, kAce), card_code(0, 2)};
    EXPECT_EQ(zamin_text(played, kNaras), "17,14");
    EXPECT_EQ(parse_zamin_text("17,14", kNaras), played);
    EXPECT_EQ(parse_zamin_text("", kNaras), std::vector<int>{});
    // 16 is well formed but has rank 1 in suit 1, and the last sample overflows an int.
    for (const char* bad : {"17,", ",17", "17,,14", "17 ,14", "16", "99999999999"})
        EXPECT_FALSE(parse_zamin_text(bad, kNaras)) << bad;
}

TEST(SuitRanksText, TaknarasRanks) {
    // Ace, king, 2 of suit 2: ordering ranks 14, 2, 13.
    const std::vector<int> cards{card_code(2, kAce), card_code(2, kKing), card_code(2, 2)};
    EXPECT_EQ(suit_ranks_text(cards, kTaknaras), "14,2,13");
    EXPECT_EQ(parse_suit_ranks_text("14,2,13", 2, kTaknaras), cards);
    // With suit 1 as trump the scales coincide, so the same text now means ace, 2 and king: 30 +
    // 14, 30 + 2, 30 + 13.
    EXPECT_EQ(parse_suit_ranks_text("14,2,13", 2, 1), (std::vector<int>{44, 32, 43}));
    EXPECT_FALSE(parse_suit_ranks_text("1", 2, 1));
    EXPECT_FALSE(parse_suit_ranks_text("14", 4, 1));
}

}  // namespace
}  // namespace hokm
