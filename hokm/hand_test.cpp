/*
 * Checks how a hand sorts its cards, in which order the suits are shown and which slots the cards
 * take. The sorting and suit-order tests are parameterised: a table row gives the input and the
 * expected result, and its name becomes part of the test's name. The layout test chains the
 * pieces, passing a sorted hand through suit_order() into hand_layout().
 */
#include "hokm/hand.h"

#include <gtest/gtest.h>

#include <vector>

namespace hokm {
namespace {

constexpr int c(int suit, int rank) { return card_code(suit, rank); }

struct SortCase {
    const char* name;
    int hokm;
    std::vector<int> arrival;
    std::array<std::vector<int>, 4> suits;
};

class HandSort : public testing::TestWithParam<SortCase> {};

TEST_P(HandSort, EachSuitHighToLowOnTheOrderingScale) {
    const auto& t = GetParam();
    const Hand h = Hand::sorted(t.arrival, t.hokm);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(h.suit(s), t.suits[s]) << "suit " << s;
    EXPECT_EQ(h.size(), static_cast<int>(t.arrival.size()));
}

// Suit 2 is left out so that an empty list is checked too. Suits 0 and 1 arrive out of order, so
// add() has to place cards ahead of ones already held.
const std::vector<int> kMixed{c(0, 2), c(0, kAce), c(1, 9), c(0, kKing), c(0, 10), c(1, kAce), c(1, 2), c(3, 5)};

// Suit 0 tells the scales apart: ace, king, 10, 2 under a trump and under Saras, the full reverse
// under Naras, and ace, 2, 10, king under Taknaras.
INSTANTIATE_TEST_SUITE_P(
    Modes, HandSort,
    testing::Values(
        SortCase{"Trump", 1, kMixed, {{{c(0, kAce), c(0, kKing), c(0, 10), c(0, 2)}, {c(1, kAce), c(1, 9), c(1, 2)}, {}, {c(3, 5)}}}},
        SortCase{"Saras", kSaras, kMixed, {{{c(0, kAce), c(0, kKing), c(0, 10), c(0, 2)}, {c(1, kAce), c(1, 9), c(1, 2)}, {}, {c(3, 5)}}}},
        SortCase{"Naras", kNaras, kMixed, {{{c(0, 2), c(0, 10), c(0, kKing), c(0, kAce)}, {c(1, 2), c(1, 9), c(1, kAce)}, {}, {c(3, 5)}}}},
        SortCase{"Taknaras", kTaknaras, kMixed, {{{c(0, kAce), c(0, 2), c(0, 10), c(0, kKing)}, {c(1, kAce), c(1, 2), c(1, 9)}, {}, {c(3, 5)}}}},
        SortCase{"Empty", 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Hand, RemoveTakesOneCardOut) {
    Hand h = Hand::sorted(kMixed, 0);
    EXPECT_TRUE(h.remove(c(0, kKing)));
    EXPECT_FALSE(h.remove(c(0, kKing)));
    EXPECT_FALSE(h.remove(c(2, 5)));
    EXPECT_FALSE(h.contains(c(0, kKing)));
    EXPECT_EQ(h.suit(0), (std::vector<int>{c(0, kAce), c(0, 10), c(0, 2)}));
    EXPECT_EQ(h.size(), 7);
    // Suit numbers outside 0 to 3 must give an empty list, not an out-of-bounds read.
    EXPECT_TRUE(h.suit(-1).empty());
    EXPECT_TRUE(h.suit(4).empty());
}

struct OrderCase {
    const char* name;
    int hokm;
    std::vector<int> suits_held;
    bool khkh_before;
    std::array<int, 4> order;
    bool khkh_after;
};

class SuitOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(SuitOrderTest, StartsAtTheTrumpAndSwapsWhenTheNextSuitIsMissing) {
    const auto& t = GetParam();
    Hand h(t.hokm);
    for (int s : t.suits_held) h.add(c(s, 7));
    const SuitOrder o = suit_order(h, t.khkh_before);
    EXPECT_EQ(o.suits, t.order);
    EXPECT_EQ(o.khkh, t.khkh_after);
}

// With trump 1 and suit 2 missing, a is 1, so a, a+1, a+3, a+2 modulo 4 gives 1, 2, 0, 3. Holding
// neither the trump nor the next suit causes no swap, and an earlier swap stays even when all four
// suits are held.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuitOrderTest,
    testing::Values(OrderCase{"AllSuits", 1, {0, 1, 2, 3}, false, {1, 2, 3, 0}, false},
                    OrderCase{"NextSuitMissing", 1, {1, 0, 3}, false, {1, 2, 0, 3}, true},
                    OrderCase{"TrumpSuitMissing", 1, {0, 3}, false, {1, 2, 3, 0}, false},
                    OrderCase{"KeptForTheHand", 1, {0, 1, 2, 3}, true, {1, 2, 0, 3}, true},
                    OrderCase{"WrapsRound", 3, {3, 1, 2}, false, {3, 0, 2, 1}, true},
                    OrderCase{"NoTrumpFromSuitZero", kNaras, {0, 2, 3}, false, {0, 1, 3, 2}, true},
                    OrderCase{"NotChosenFromSuitZero", kHokmNotChosen, {0, 1}, false, {0, 1, 2, 3}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandLayout, FirstSlotCentresTheHand) {
    // The division rounds down: 6 cards leave 7 free slots, so the hand starts at slot 3.
    const std::pair<int, int> rows[] = {{13, 0}, {12, 0}, {6, 3}, {5, 4}, {1, 6}, {0, 6}};
    for (auto [n, slot] : rows) EXPECT_EQ(first_slot(n), slot) << n;
}

TEST(HandLayout, SlotsFollowTheSuitOrderHighToLow) {
    // Trump 1 with no suit 2: suits 1, 0, 3 left to right.
    const Hand h = Hand::sorted(std::vector<int>{c(0, 3), c(1, 5), c(3, kAce), c(1, kQueen), c(0, kKing), c(3, 9)}, 1);
    const auto slots = hand_layout(h, suit_order(h, false));
    const std::vector<std::pair<int, int>> want{{c(1, kQueen), 3}, {c(1, 5), 4}, {c(0, kKing), 5},
                                                {c(0, 3), 6},      {c(3, kAce), 7}, {c(3, 9), 8}};
    ASSERT_EQ(slots.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(slots[i].code, want[i].first) << i;
        EXPECT_EQ(slots[i].slot, want[i].second) << i;
    }
}

}  // namespace
}  // namespace hokm
