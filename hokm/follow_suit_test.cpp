/*
 * Checks the follow-suit rule on one small hand, through both the suit-only test and the full
 * legality test. The cases cover leading, following, holding back the led suit, and being void in
 * it. Later tests cover what separates the two functions, how the play number decides whether a
 * suit is led, and the list of playable cards.
 */
#include "hokm/follow_suit.h"

#include <gtest/gtest.h>

#include <vector>

namespace hokm {
namespace {

constexpr int c(int suit, int rank) { return card_code(suit, rank); }

struct FollowCase {
    const char* name;
    std::vector<int> hand;
    int card;
    int led_suit;
    bool legal;
};

class FollowSuit : public testing::TestWithParam<FollowCase> {};

TEST_P(FollowSuit, OnlyALeadOrAVoidFreesTheSuit) {
    const auto& t = GetParam();
    // The rule is the same under every trump and no-trump mode.
    for (int hokm : {0, 2, kSaras, kNaras, kTaknaras}) {
        // The hand is sorted afresh for each mode, since its order depends on hokm while legality
        // must not.
        const Hand h = Hand::sorted(t.hand, hokm);
        EXPECT_EQ(follows_suit(h, suit_of(t.card), t.led_suit), t.legal) << hokm;
        EXPECT_EQ(is_legal_play(h, t.card, t.led_suit), t.legal) << hokm;
    }
}

// Suit 2 is left out on purpose: it is the void that the cases below lead.
const std::vector<int> kHand{c(0, 5), c(0, kAce), c(1, 9), c(3, 2)};

INSTANTIATE_TEST_SUITE_P(
    Cases, FollowSuit,
    testing::Values(FollowCase{"LeadAnything", kHand, c(3, 2), kNoSuit, true},
                    FollowCase{"FollowLedSuit", kHand, c(0, 5), 0, true},
                    FollowCase{"RenegeWhileHoldingLedSuit", kHand, c(1, 9), 0, false},
                    FollowCase{"TrumpWhileHoldingLedSuit", kHand, c(3, 2), 1, false},
                    FollowCase{"VoidPlaysAnySuit", kHand, c(1, 9), 2, true},
                    FollowCase{"VoidMayTrump", kHand, c(3, 2), 2, true},
                    FollowCase{"LastCardOfLedSuit", {c(1, 9), c(2, 4)}, c(1, 9), 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FollowSuit, CardNotHeldIsNeverLegal) {
    const Hand h = Hand::sorted(kHand, 0);
    EXPECT_FALSE(is_legal_play(h, c(2, 7), kNoSuit));
    // Code 0 reads as suit 0, which this hand holds, and nothing is led, so only the check that
    // the card is held can refuse it.
    EXPECT_FALSE(is_legal_play(h, 0, kNoSuit));
    // The stop-sign test looks only at the suit.
    EXPECT_TRUE(follows_suit(h, 2, 2));
}

TEST(FollowSuit, LedSuitComesFromThePlayNumber) {
    TrickState t;
    t.zamine = 2;
    // The play number counts from 1 with four plays to a trick, so 1 and 5 lead. The suit left in
    // zamine must then be ignored, even though it is still 2.
    EXPECT_EQ(led_suit_for(1, t), kNoSuit);
    EXPECT_EQ(led_suit_for(2, t), 2);
    EXPECT_EQ(led_suit_for(4, t), 2);
    EXPECT_EQ(led_suit_for(5, t), kNoSuit);
}

TEST(LegalCards, LedSuitOrTheWholeHand) {
    const Hand h = Hand::sorted(kHand, 0);
    // The ace comes first though kHand lists the 5 first: the result follows the sorted hand.
    EXPECT_EQ(legal_cards(h, 0), (std::vector<int>{c(0, kAce), c(0, 5)}));
    // A void in the led suit gives back the whole hand, the same as a lead does.
    EXPECT_EQ(legal_cards(h, 2), h.cards());
    EXPECT_EQ(legal_cards(h, kNoSuit), h.cards());
    EXPECT_EQ(h.cards().size(), 4u);
}

}  // namespace
}  // namespace hokm
