#include "hokm/bot_policy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "hokm/follow_suit.h"

namespace hokm {
namespace {

constexpr int c(int suit, int rank) { return card_code(suit, rank); }
constexpr int A = kAce, K = kKing, Q = kQueen;

struct PlayCase {
    const char* name;
    int hokm;
    int seat;
    std::vector<int> hand;
    std::vector<SeatPlay> earlier;  // whole tricks played before this one
    std::vector<SeatPlay> trick;    // on the table
    int want;
};

SeatView view_of(const PlayCase& t) {
    SeatView v;
    v.seat = t.seat;
    v.hokm = t.hokm;
    v.hand = Hand::sorted(t.hand, t.hokm);
    v.played = t.earlier;
    v.played.insert(v.played.end(), t.trick.begin(), t.trick.end());
    v.trick = t.trick;
    v.leader = t.trick.empty() ? t.seat : t.trick.front().seat;
    v.hakem = 0;
    return v;
}

class BotPlay : public testing::TestWithParam<PlayCase> {};

TEST_P(BotPlay, Plays) {
    const PlayCase& t = GetParam();
    Shuffler rng(1);
    const SeatView v = view_of(t);
    const int got = bot_play(v, rng);
    EXPECT_EQ(got, t.want);
    const int led = t.trick.empty() ? kNoSuit : suit_of(t.trick.front().code);
    EXPECT_TRUE(is_legal_play(v.hand, got, led));
}

INSTANTIATE_TEST_SUITE_P(
    Tactics, BotPlay,
    testing::Values(
        PlayCase{"LeadsASideAce", 3, 0, {c(0, 4), c(1, A), c(1, 5), c(3, 9), c(2, 7)}, {}, {}, c(1, A)},
        // Every higher club is gone: the queen is now the top card.
        PlayCase{"LeadsTheTopCardLeft", 3, 0, {c(0, Q), c(0, 3), c(2, 4)},
                 {{0, c(0, 2)}, {1, c(0, A)}, {2, c(0, 5)}, {3, c(0, 6)}, {1, c(0, K)}, {2, c(0, 7)}, {3, c(0, 8)}, {0, c(0, 9)}},
                 {}, c(0, Q)},
        PlayCase{"LeadsLowFromTheLongestSuit", 3, 2, {c(0, 9), c(0, 6), c(0, 3), c(1, 10), c(2, 8), c(3, 4)}, {}, {}, c(0, 3)},
        PlayCase{"PartnerHoldsItWithTheAce", 3, 2, {c(0, K), c(0, 4), c(1, 9)}, {}, {{0, c(0, A)}, {1, c(0, 7)}}, c(0, 4)},
        PlayCase{"LastSeatPlaysLowWhenLost", 3, 3, {c(1, 10), c(1, 3), c(1, 8)}, {}, {{0, c(1, A)}, {1, c(1, 2)}, {2, c(1, 5)}}, c(1, 3)},
        PlayCase{"LastSeatWinsCheaply", 3, 3, {c(1, K), c(1, 9), c(1, 3)}, {}, {{0, c(1, 8)}, {1, c(1, 2)}, {2, c(1, 5)}}, c(1, 9)},
        PlayCase{"TrumpsLowWhenOpponentsHoldIt", 2, 1, {c(2, A), c(2, 4), c(3, 9), c(3, 3)}, {}, {{0, c(0, K)}}, c(2, 4)},
        PlayCase{"OvertrumpsWithTheLowestEnough", 2, 3, {c(2, 10), c(2, 6), c(2, A), c(1, 3)}, {}, {{0, c(0, K)}, {1, c(0, 2)}, {2, c(2, 5)}}, c(2, 6)},
        PlayCase{"DiscardsFromAShortSuitWhenPartnerWins", 2, 3, {c(2, 10), c(3, 5), c(3, 8), c(1, 3)}, {}, {{0, c(0, 3)}, {1, c(0, A)}, {2, c(0, 4)}}, c(1, 3)},
        PlayCase{"DiscardsWhenPartnerTrumped", 2, 3, {c(2, 10), c(3, 5), c(1, 3)}, {}, {{0, c(0, 3)}, {1, c(2, A)}, {2, c(0, 4)}}, c(1, 3)},
        PlayCase{"NarasTwoIsTheTop", kNaras, 0, {c(0, 2), c(0, K), c(1, 9)}, {}, {}, c(0, 2)},
        PlayCase{"OnlyCard", 0, 1, {c(3, 3)}, {}, {{0, c(1, A)}}, c(3, 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BotPlay, SameViewAndSeedSameCardAlwaysLegal) {
    Shuffler deal(8);
    for (int round = 0; round < 200; ++round) {
        const Deck d = deal.deck();
        PlayCase t{"", static_cast<int>(deal.below(4)), 1, {d.begin(), d.begin() + 8}, {}, {{0, d[20]}}, 0};
        if (round % 3 == 0) t.hokm = kTaknaras;
        const SeatView v = view_of(t);
        Shuffler a(round), b(round);
        const int x = bot_play(v, a);
        EXPECT_EQ(x, bot_play(v, b));
        EXPECT_TRUE(is_legal_play(v.hand, x, suit_of(d[20])));
    }
    SeatView empty;
    Shuffler r(1);
    EXPECT_EQ(bot_play(empty, r), 0);
}

struct TrumpCase {
    const char* name;
    std::vector<int> five;
    bool sna;
    int want;
};

class BotTrump : public testing::TestWithParam<TrumpCase> {};

TEST_P(BotTrump, Names) {
    const TrumpCase& t = GetParam();
    Shuffler rng(2);
    EXPECT_EQ(bot_trump(t.five, t.sna, rng), t.want);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BotTrump,
    testing::Values(TrumpCase{"LongestSuit", {c(2, 3), c(2, 7), c(2, 9), c(0, A), c(1, K)}, false, 2},
                    TrumpCase{"StrongerOfTwoPairs", {c(1, A), c(1, Q), c(3, 4), c(3, 6), c(0, 9)}, false, 1},
                    TrumpCase{"LongSuitEvenUnderSna", {c(0, 2), c(0, 5), c(0, 8), c(1, A), c(2, A)}, true, 0},
                    TrumpCase{"AcesMakeSaras", {c(0, A), c(1, A), c(2, A), c(3, K), c(0, 4)}, true, kSaras},
                    TrumpCase{"TwosMakeNaras", {c(0, 2), c(1, 2), c(2, 2), c(3, 3), c(0, 7)}, true, kNaras},
                    TrumpCase{"AcesAndTwosMakeTaknaras", {c(0, A), c(1, 2), c(2, A), c(3, 2), c(0, 2)}, true, kTaknaras},
                    TrumpCase{"NoTrumpOnlyUnderSna", {c(0, A), c(1, A), c(2, A), c(3, K), c(0, 4)}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BotCut, InRange) {
    Shuffler rng(3);
    for (int i = 0; i < 500; ++i) {
        const int n = bot_cut(rng);
        ASSERT_TRUE(n >= 0 && n < 52);
    }
}

}  // namespace
}  // namespace hokm
