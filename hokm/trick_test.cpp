/*
 * Plays whole tricks through trick_winner under a trump suit and under the no-trump modes, then
 * checks the state play_card leaves after single plays and the numbering of plays within a hand.
 * The trick tables name the expected winner by seat, while cards are listed in play order, so the
 * leader links the two.
 */
#include "hokm/trick.h"

#include <gtest/gtest.h>

#include <array>

namespace hokm {
namespace {

constexpr int c(int suit, int rank) { return card_code(suit, rank); }

struct TrickCase {
    const char* name;
    // Either a trump suit from 0 to 3 or a no-trump mode such as kSaras, which equals no suit.
    int hokm;
    // Card i is played by seat (leader + i) % 4. In TrumpLed seat 3 leads and the queen comes
    // second, so the winner is seat 0.
    int leader;
    std::array<int, 4> cards;  // natural codes in play order
    int winner;
};

class TrickWinner : public testing::TestWithParam<TrickCase> {};

TEST_P(TrickWinner, Wins) {
    const auto& t = GetParam();
    EXPECT_EQ(trick_winner(t.cards, t.leader, t.hokm), t.winner);
}

// Suit 3 is trump in all rows but the last, where suit 0 is, so a trump suit numbered zero is
// covered too.
INSTANTIATE_TEST_SUITE_P(
    SuitTrump, TrickWinner,
    testing::Values(
        TrickCase{"HighestOfLedSuit", 3, 0, {c(0, 10), c(0, kKing), c(0, 2), c(0, kJack)}, 1},
        TrickCase{"LeaderKeepsIt", 3, 2, {c(0, kAce), c(0, kKing), c(1, kAce), c(0, 2)}, 2},
        TrickCase{"DiscardNeverWins", 3, 1, {c(0, 5), c(1, kAce), c(2, kAce), c(0, 4)}, 1},
        TrickCase{"LowTrumpBeatsLedAce", 3, 0, {c(0, kAce), c(3, 2), c(0, kKing), c(0, kQueen)}, 1},
        TrickCase{"LedSuitAfterTrumpLoses", 3, 0, {c(0, 10), c(3, 4), c(0, kAce), c(1, 9)}, 1},
        TrickCase{"HigherTrumpOvertrumps", 3, 0, {c(0, 10), c(3, 4), c(0, kAce), c(3, 9)}, 3},
        TrickCase{"LowerTrumpUndertrumps", 3, 0, {c(0, 10), c(3, 9), c(3, 4), c(0, kAce)}, 1},
        TrickCase{"TrumpLed", 3, 3, {c(3, 5), c(3, kQueen), c(0, kAce), c(3, 7)}, 0},
        TrickCase{"TrumpLedLeaderKeeps", 0, 1, {c(0, kAce), c(0, 2), c(1, kAce), c(0, kKing)}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The modes differ just in how ranks are ordered. Saras has the ace high, Naras turns the order
// round so the 2 is best and the ace worst, and Taknaras keeps the ace on top of that reversed
// order, which is why a 10 beats both queen and king.
INSTANTIATE_TEST_SUITE_P(
    NoTrump, TrickWinner,
    testing::Values(
        TrickCase{"SarasAceHigh", kSaras, 0, {c(2, 10), c(2, kAce), c(2, kKing), c(2, 2)}, 1},
        TrickCase{"SarasNoSuitTrumps", kSaras, 0, {c(2, 3), c(0, kAce), c(1, kAce), c(3, kAce)}, 0},
        TrickCase{"NarasTwoHigh", kNaras, 0, {c(1, 5), c(1, 2), c(1, kAce), c(1, 3)}, 1},
        TrickCase{"NarasAceLowest", kNaras, 3, {c(1, kAce), c(1, kKing), c(2, 2), c(0, 2)}, 0},
        TrickCase{"TaknarasAceThenTwo", kTaknaras, 0, {c(0, 2), c(0, kKing), c(0, kAce), c(0, 3)}, 2},
        TrickCase{"TaknarasTwoOverKing", kTaknaras, 0, {c(0, kKing), c(0, 3), c(0, 2), c(3, kAce)}, 2},
        TrickCase{"TaknarasKingLowest", kTaknaras, 2, {c(0, kKing), c(0, kQueen), c(1, 2), c(0, 10)}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayCard, StateAsTheTableAndSnapshotKeepIt) {
    TrickState t = play_card({}, true, 2, c(1, 9), 0);
    // The fields are led suit, winning rank, whether a trump has won, and winning seat.
    EXPECT_EQ(t, (TrickState{1, 9, false, 2}));
    t = play_card(t, false, 3, c(0, 3), 0);  // trumps
    // The 3 replaces the 9 because a first trump wins without comparing ranks. The led suit stays
    // 1.
    EXPECT_EQ(t, (TrickState{1, 3, true, 3}));
    t = play_card(t, false, 0, c(1, kAce), 0);  // led suit, too late
    EXPECT_EQ(t, (TrickState{1, 3, true, 3}));
    // Win ranks are ordering ranks: under Naras the 2 is 14.
    t = play_card({}, true, 0, c(2, 2), kNaras);
    EXPECT_EQ(t, (TrickState{2, 14, false, 0}));
}

// The counter starts at 1, so trick numbers round up: play 5 gives (5 + 3) / 4 = 2 and play 52
// gives 55 / 4 = 13.
TEST(PlayNumber, LeadsEveryFourthFromOne) {
    struct Row {
        int counter;
        bool leads;
        bool completes;
        int trick;
    };
    for (const Row& r : {Row{1, true, false, 1}, Row{2, false, false, 1}, Row{4, false, true, 1},
                         Row{5, true, false, 2}, Row{49, true, false, 13}, Row{52, false, true, 13}}) {
        EXPECT_EQ(leads_trick(r.counter), r.leads) << r.counter;
        EXPECT_EQ(completes_trick(r.counter), r.completes) << r.counter;
        EXPECT_EQ(trick_number(r.counter), r.trick) << r.counter;
    }
}

}  // namespace
}  // namespace hokm
