/*
 * Checks the card arithmetic: the two rank scales, the code layout, picture numbers and the scale
 * each carrier uses. Sample ranks are tabled by hand, then whole ranges are swept so that no code
 * or mode slips between the samples. Since the functions are their own inverses or come in pairs,
 * most tests go both ways, which also shows that no two cards collapse into one.
 */
#include "hokm/cards.h"

#include <gtest/gtest.h>

#include <set>

namespace hokm {
namespace {

struct RankCase {
    int hokm;
    int natural;
    int ordering;
};

// Each RankCase becomes a test of its own, so a failure points at a single mode and rank.
class OrderingRank : public testing::TestWithParam<RankCase> {};

TEST_P(OrderingRank, MapsBothWays) {
    const auto& c = GetParam();
    EXPECT_EQ(ordering_rank(c.natural, c.hokm), c.ordering);
    // Catches a mapping that gives the right ordering rank but is not its own inverse.
    EXPECT_EQ(natural_rank(c.ordering, c.hokm), c.natural);
}

INSTANTIATE_TEST_SUITE_P(Modes, OrderingRank,
                         testing::Values(
                             // Trump suits, Saras and "not chosen": the natural scale.
                             RankCase{0, 2, 2}, RankCase{3, 14, 14}, RankCase{kSaras, 13, 13},
                             RankCase{kSaras, 14, 14}, RankCase{kHokmNotChosen, 7, 7},
                             // Naras: 16 - r, 2 highest, ace lowest.
                             RankCase{kNaras, 2, 14}, RankCase{kNaras, 14, 2}, RankCase{kNaras, 10, 6},
                             RankCase{kNaras, 8, 8},
                             // Taknaras: the ace stays, others 15 - r.
                             RankCase{kTaknaras, 14, 14}, RankCase{kTaknaras, 2, 13},
                             RankCase{kTaknaras, 13, 2}, RankCase{kTaknaras, 11, 4}));

TEST(OrderingRank, OrdersEachNoTrumpModeAsItsName) {
    const auto order = [](int hokm, std::initializer_list<int> high_to_low) {
        // Starts above every rank, so the first comparison always passes.
        int prev = 99;
        for (int r : high_to_low) {
            const int o = ordering_rank(r, hokm);
            // Strictly less, so two ranks sharing an ordering value fail as well as two in the
            // wrong order.
            EXPECT_LT(o, prev) << "mode " << hokm << " rank " << r;
            prev = o;
        }
    };
    order(kSaras, {14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2});
    order(kNaras, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    order(kTaknaras, {14, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
}

TEST(CardCode, ValidCodesAreTheFourRunsOfThirteen) {
    std::set<int> valid;
    // Runs past both ends, so negative codes and those from 60 up are tried too. The size of 52
    // below then rules out stray codes in the gaps between suits.
    for (int c = -5; c < 70; ++c)
        if (is_valid_code(c)) valid.insert(c);
    EXPECT_EQ(valid.size(), 52u);
    for (int s = 0; s < 4; ++s) {
        EXPECT_TRUE(valid.contains(s * 15 + 2));
        EXPECT_TRUE(valid.contains(s * 15 + 14));
        EXPECT_FALSE(valid.contains(s * 15 + 1));
    }
    EXPECT_FALSE(is_valid_code(60));
}

TEST(CardCode, FacesCoverTheDeckAceFirst) {
    std::set<int> faces;
    for (int s = 0; s < 4; ++s)
        for (int r = 2; r <= 14; ++r) {
            const int f = face_index(card_code(s, r));
            faces.insert(f);
            // The ace is the special case: it has remainder 0 within its suit, and face_code must
            // turn that into 14, not 1.
            EXPECT_EQ(face_code(f), card_code(s, r));
        }
    // 52 distinct values with lowest 0 and highest 51 leave no gap, so every picture is used
    // exactly once.
    EXPECT_EQ(faces.size(), 52u);
    EXPECT_EQ(*faces.begin(), 0);
    EXPECT_EQ(*faces.rbegin(), 51);
    EXPECT_EQ(face_index(14), 0);   // ace of suit 0
    // 3 * 13 + (2 - 1) = 40.
    EXPECT_EQ(face_index(47), 40);  // 2 of suit 3
    // 13 + (13 - 1) = 25, the last picture of its suit.
    EXPECT_EQ(face_index(28), 25);  // king of suit 1
}

TEST(Wire, CarriersUseTheirScale) {
    const int ace1 = card_code(1, kAce);  // 29
    struct Row {
        Carrier carrier;
        int wire;
    };
    // Under Naras the ace's rank 14 becomes 16 - 14 = 2, so ordering carriers hold 15 + 2 = 17
    // while natural ones keep 29. The ace is a telling choice: a middle card such as the 8 maps to
    // itself and would hide a wrong scale.
    for (const Row& r : {Row{Carrier::play_cards, 29}, Row{Carrier::deal_5ta, 29}, Row{Carrier::deal_get_cards, 29},
                         Row{Carrier::card_played, 17}, Row{Carrier::card_request, 17},
                         Row{Carrier::snapshot_zamin, 17}, Row{Carrier::snapshot_hand, 17}}) {
        EXPECT_EQ(to_wire(ace1, kNaras, r.carrier), r.wire);
        EXPECT_EQ(from_wire(r.wire, kNaras, r.carrier), ace1);
    }
    // Ordering code 17 under Naras is the ace of suit 1, shown by picture 13.
    EXPECT_EQ(face_index(from_wire(17, kNaras, Carrier::card_played)), 13);
    // Under a trump suit or Saras both scales coincide.
    for (int hokm : {0, 1, 2, 3, kSaras})
        for (int c = 0; c < 60; ++c) {
            if (!is_valid_code(c)) continue;
            EXPECT_EQ(to_wire(c, hokm, Carrier::card_request), c);
        }
}

TEST(Wire, EveryConversionIsItsOwnInverseAndStaysInSuit) {
    // Includes -1, trump not chosen yet, where codes must pass through unchanged.
    for (int hokm : {-1, 0, 1, 2, 3, 6, 7, 8})
        for (int c = 0; c < 60; ++c) {
            if (!is_valid_code(c)) continue;
            const int o = ordering_code(c, hokm);
            // A rank mapped outside 2..14 would fall into the gap between suits or spill into the
            // next one.
            EXPECT_TRUE(is_valid_code(o));
            EXPECT_EQ(suit_of(o), suit_of(c));
            EXPECT_EQ(natural_code(o, hokm), c);
        }
}

TEST(Hokm, ValidValues) {
    // The range reaches one past each end and covers 4 and 5, which lie between the trump suits
    // and the no-trump modes and must be refused.
    for (int v = -2; v <= 9; ++v)
        EXPECT_EQ(is_valid_hokm(v), (v >= 0 && v <= 3) || (v >= 6 && v <= 8)) << v;
}

}  // namespace
}  // namespace hokm
