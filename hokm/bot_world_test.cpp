// The strong bots' machinery: the guessed deals keep to what the seat knows, the fast model of the
// other players plays exactly as the first policy, and a hand's outcomes are worth what the
// scoring makes of them.

#include "hokm/bot_world.h"

#include <gtest/gtest.h>

#include "hokm/bot_facts.h"
#include "hokm/bot_guess.h"
#include "hokm/bot_rules.h"
#include "hokm/bot_value.h"
#include "hokm/game_engine.h"

namespace hokm::bot {
namespace {

// Every view of every seat in a few whole games, with the true hands beside it.
struct Seen {
    SeatView view;
    std::array<CardSet, kSeats> hands;
};

std::vector<Seen> positions(int games) {
    std::vector<Seen> out;
    for (int seed = 1; seed <= games; ++seed) {
        GameConfig g;
        g.rules.dast_count = 1;
        g.rules.sna = seed % 4 == 0;
        g.players = {"a", "b", "c", "d"};
        g.seed = static_cast<std::uint64_t>(seed) * 31 + 1;
        GameEngine e(g);
        Shuffler rng(static_cast<std::uint64_t>(seed));
        while (!e.over()) {
            const int p = e.whose_move();
            if (e.phase() == Phase::cut) {
                e.cut(p, bot_cut(rng));
            } else if (e.phase() == Phase::trump) {
                e.choose_trump(p, bot_trump(e.first_five(), g.rules.sna));
            } else {
                Seen s{e.seat_view(p), {}};
                for (int q = 0; q < kSeats; ++q)
                    for (int c : e.hand(q).cards()) s.hands[static_cast<std::size_t>(q)] |= one(bit_of(c, e.hokm()));
                out.push_back(s);
                e.play(p, bot_play(s.view, Strength::normal, rng));
            }
        }
    }
    return out;
}

TEST(GuessedDeals, KeepToEverythingTheSeatKnows) {
    FastRng rng(7);
    int guesses = 0;
    for (const Seen& s : positions(60)) {
        const Facts f = facts_of(s.view);
        for (int k = 0; k < 3; ++k) {
            std::array<CardSet, kSeats> h{};
            const bool whole = guess_hands(f, rng, h);
            ++guesses;
            EXPECT_TRUE(whole);
            EXPECT_EQ(h[static_cast<std::size_t>(f.me)], 0u);
            CardSet all = 0;
            for (int q = 0; q < kSeats; ++q) {
                if (q == f.me) continue;
                const CardSet mine = h[static_cast<std::size_t>(q)];
                EXPECT_EQ(count(mine), f.held[static_cast<std::size_t>(q)]) << "seat " << q;
                EXPECT_EQ(mine & ~f.unseen, 0u) << "only unseen cards";
                for (int suit = 0; suit < kSuits; ++suit) {
                    if (f.is_void(q, suit)) { EXPECT_EQ(mine & lane(suit), 0u) << "a shown void"; }
                }
                EXPECT_EQ(all & mine, 0u);
                all |= mine;
            }
            EXPECT_EQ(all, f.unseen) << "every unseen card is dealt";
        }
        // A shown void is so in truth; the partner is taken as he is, with no assumptions.
        for (int q = 0; q < kSeats; ++q)
            for (int suit = 0; suit < kSuits; ++suit)
                if (f.is_void(q, suit)) { EXPECT_EQ(s.hands[static_cast<std::size_t>(q)] & lane(suit), 0u); }
        EXPECT_EQ(f.assumed[static_cast<std::size_t>(f.partner())], 0u);
    }
    EXPECT_GT(guesses, 3000);
}

TEST(GuessedDeals, ComeOutDifferentlyFromOneSeedToTheNext) {
    const Seen s = positions(1).front();
    const Facts f = facts_of(s.view);
    std::array<CardSet, kSeats> a{}, b{}, c{};
    FastRng r1(1), r2(1), r3(2);
    guess_hands(f, r1, a);
    guess_hands(f, r2, b);
    guess_hands(f, r3, c);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(GuessedDeals, GiveEveryCardToEverySeatAlike) {
    // At the first lead nothing is known of the others' hands but their sizes: each side-suit card
    // must go to each of the three seats a third of the time, low cards and high alike.
    const Seen s = positions(1).front();
    const Facts f = facts_of(s.view);
    ASSERT_EQ(f.n, 0);
    ASSERT_EQ(f.played, 0u);
    const DealGuesser guesser(f);
    FastRng rng(11);
    constexpr int kGuesses = 6000;
    std::array<std::array<int, 64>, kSeats> got{};
    for (int k = 0; k < kGuesses; ++k) {
        std::array<CardSet, kSeats> h{};
        ASSERT_TRUE(guesser.guess(rng, h));
        for (int q = 0; q < kSeats; ++q)
            for (CardSet c = h[static_cast<std::size_t>(q)]; c; c &= c - 1) ++got[static_cast<std::size_t>(q)][static_cast<std::size_t>(bottom(c))];
    }
    const CardSet side = f.unseen & ~(f.trump >= 0 ? lane(f.trump) : 0);
    ASSERT_GT(count(side), 20);
    for (int q = 0; q < kSeats; ++q) {
        if (q == f.me) continue;
        for (CardSet c = side; c; c &= c - 1) {
            const double share = got[static_cast<std::size_t>(q)][static_cast<std::size_t>(bottom(c))] / double(kGuesses);
            EXPECT_NEAR(share, 1.0 / 3, 0.03) << "seat " << q << " card bit " << bottom(c);
        }
    }
}

TEST(FirstPolicyModel, PlaysAsTheFirstPolicyCardForCard) {
    // The model the searching bots use for the others is the rules with no skill, on the open deal.
    int compared = 0;
    for (const Seen& s : positions(80)) {
        const Facts f = facts_of(s.view);
        const World w = world_of(f, s.hands);
        FastRng a(compared), b(compared);
        EXPECT_EQ(first_policy_move(w, a), rules_play(f, Skill{}, b)) << "position " << compared;
        ++compared;
    }
    EXPECT_GT(compared, 2000);
}

TEST(FirstPolicyModel, TakesAnyLeadItCouldHaveDrawnByLot) {
    // A guessed deal fits an opponent's lead when the first policy, drawing lots between its
    // longest suits, could have led that card (or one of the same run), and no other card.
    int leads = 0, with_lots = 0;
    for (const Seen& s : positions(40)) {
        const Facts f = facts_of(s.view);
        if (f.n != 0) continue;
        const WorldSeat seat(world_of(f, s.hands));
        CardSet drawn = 0;
        for (std::uint64_t k = 0; k < 32; ++k) {
            FastRng rng(k * 7919 + static_cast<std::uint64_t>(leads));
            drawn |= one(first_policy_move(seat, rng));
        }
        with_lots += count(drawn) > 1;
        for (CardSet c = seat.mine; c; c &= c - 1) {
            const int b = bottom(c);
            bool same_run = false;
            for (CardSet d = drawn; d; d &= d - 1) {
                const int m = bottom(d), lo = std::min(m, b), hi = std::max(m, b);
                same_run |= bit_suit(m) == bit_suit(b) && !(seat.unseen & above(lo) & below(hi));
            }
            EXPECT_EQ(first_policy_may_play(seat, b), same_run) << "lead " << leads << " card bit " << b;
        }
        ++leads;
    }
    EXPECT_GT(leads, 200);
    EXPECT_GT(with_lots, 10);
}

TEST(HandValues, FollowTheScoring) {
    // One hand to win: the hand is the game.
    const HandValues one = hand_values({1, false, false}, {0, 0}, 0, 0);
    EXPECT_EQ(one.win, 1.0);
    EXPECT_EQ(one.win_kot, 1.0);
    EXPECT_EQ(one.lose, 0.0);
    EXPECT_EQ(one.lose_kot, 0.0);
    // Seven hands: a kot is worth more than a plain win, and losing to one costs more.
    const HandValues seven = hand_values({7, false, false}, {3, 3}, 1, 0);
    EXPECT_GT(seven.win_kot, seven.win);
    EXPECT_GT(seven.win, seven.lose);
    EXPECT_GT(seven.lose, seven.lose_kot);
    // A team one hand from the goal wins the game with any win.
    EXPECT_EQ(hand_values({7, false, false}, {6, 2}, 0, 0).win, 1.0);
    // The chances of the two teams add up to one.
    for (int h0 = 0; h0 < 7; ++h0)
        for (int h1 = 0; h1 < 7; ++h1)
            EXPECT_NEAR(game_chance({7, true, true}, {h0, h1}, 0) + game_chance({7, true, true}, {h1, h0}, 1), 1.0, 1e-6);
}

}  // namespace
}  // namespace hokm::bot
