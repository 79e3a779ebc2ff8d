#pragma once

// Open deals for the strong bots' play-outs: the state of a hand in play with every hand known,
// and the card each of the other players would play in it, decided from what that player would
// see, so a card can be judged by how the hand ends in many guessed deals.

#include <array>

#include "hokm/bot_cards.h"
#include "hokm/bot_facts.h"
#include "hokm/bot_rng.h"

namespace hokm::bot {

// The state of a hand in play, every hand open.
struct World {
    std::array<CardSet, kSeats> hands{};
    int trump = kNoSuit;
    int hakem = kNoSeat;
    int turn = kNoSeat;
    int leader = kNoSeat;
    int n = 0;
    std::array<int, kPlaysPerTrick> trick{};
    int win_seat = kNoSeat;
    int win_bit = 0;
    TeamCounts tricks{};
    CardSet played = 0;                     // this hand, the trick on the table included
    std::array<unsigned, kSeats> voids{};   // bit s: the seat has shown it holds no card of suit s

    // Plays `bit` for the seat to move (it must hold it); a fourth card closes the trick.
    void play(int bit);
    void lead_card(int bit);    // play() when no card is on the table
    void follow_card(int bit);  // play() when one is
    bool hand_over() const { return tricks[0] >= kTricksToWinHand || tricks[1] >= kTricksToWinHand; }
};

inline void World::play(int bit) {
    if (n == 0) lead_card(bit);
    else follow_card(bit);
}

inline void World::lead_card(int bit) {
    const auto seat = static_cast<std::size_t>(turn);
    hands[seat] &= ~one(bit);
    played |= one(bit);
    leader = turn;
    win_bit = bit;
    win_seat = turn;
    trick[0] = bit;
    n = 1;
    turn = (turn + 1) & 3;
}

inline void World::follow_card(int bit) {
    const auto seat = static_cast<std::size_t>(turn);
    hands[seat] &= ~one(bit);
    played |= one(bit);
    if (bit_suit(bit) != bit_suit(trick[0])) voids[seat] |= 1u << bit_suit(trick[0]);
    if (beats(bit, win_bit, trump)) {
        win_bit = bit;
        win_seat = turn;
    }
    trick[static_cast<std::size_t>(n)] = bit;
    if (++n < kPlaysPerTrick) {
        turn = (turn + 1) & 3;
        return;
    }
    ++tricks[static_cast<std::size_t>(win_seat & 1)];
    turn = win_seat;
    leader = win_seat;
    n = 0;
}

// The world of `f` with the other seats holding `hands` (the own hand is taken from `f`).
World world_of(const Facts& f, const std::array<CardSet, kSeats>& hands);

// The seat to move in an open deal as the rules read it (bot_player.h): its own cards, the cards
// gone, the voids shown and the trick, never the other hands. The discards' signals are not kept.
struct WorldSeat {
    WorldSeat() = default;
    explicit WorldSeat(const World& w)
        : me(w.turn), n(w.n), led(w.n ? bit_suit(w.trick[0]) : kNoSuit), win_seat(w.win_seat), win_bit(w.win_bit),
          trump(w.trump), hakem(w.hakem), mine(w.hands[static_cast<std::size_t>(w.turn)]), unseen(kAllCards & ~mine & ~w.played),
          voids(w.voids) {}
    // The same seat holding `hand` instead.
    WorldSeat(const WorldSeat& s, CardSet hand, CardSet played)
        : me(s.me), n(s.n), led(s.led), win_seat(s.win_seat), win_bit(s.win_bit), trump(s.trump), hakem(s.hakem), mine(hand),
          unseen(kAllCards & ~hand & ~played), voids(s.voids) {}

    int me = kNoSeat, n = 0, led = kNoSuit, win_seat = kNoSeat, win_bit = 0, trump = kNoSuit, hakem = kNoSeat;
    CardSet mine = 0, unseen = 0;
    std::array<unsigned, kSeats> voids{};

    bool is_void(int seat, int suit) const { return (voids[static_cast<std::size_t>(seat)] >> suit) & 1u; }
    unsigned voids_of(int seat) const { return voids[static_cast<std::size_t>(seat)]; }
    int promised_card(int) const { return -1; }
    CardSet shown_by(int) const { return 0; }
};

// The card the first policy the bots played would play, from what the seat to move sees in `w`:
// the model of the other players in guessed deals (the rules with no skill, bot_rules.h).
int first_policy_move(const World& w, FastRng& rng);
int first_policy_move(const WorldSeat& seat, FastRng& rng);
// The card the seat to move in `w` plays by the rules with the good habits (-1 when it holds none).
int habits_move(const World& w, FastRng& rng);
// Whether the first policy may play `bit` (or a card of the same run) there, whichever way it draws lots.
bool first_policy_may_play(const WorldSeat& seat, int bit);

// Whether the hand is settled at the start of a trick: a side holds, in one seat, enough trumps
// above all of the other side's to reach seven whatever is played, and the other side has a
// trick (no kot to play for). If so that side's tricks are set to seven.
inline bool settle(World& w) {
    if (w.trump < 0) return false;
    const CardSet trumps = lane(w.trump) & ~w.played;
    if (!trumps) return false;
    const int left = kTricksPerHand - w.tricks[0] - w.tricks[1];
    const CardSet best = one(top(trumps));
    const int team = (w.hands[1] | w.hands[3]) & best ? 1 : 0;
    const int theirs = w.tricks[static_cast<std::size_t>(team ^ 1)];
    if (theirs == 0 || theirs + left - count(trumps) >= kTricksToWinHand) return false;
    const CardSet a = w.hands[static_cast<std::size_t>(team)] & trumps, b = w.hands[static_cast<std::size_t>(team + 2)] & trumps;
    const CardSet others = trumps & ~a & ~b;
    const CardSet above_others = others ? above(top(others)) : trumps;
    const int in_a = count(a & above_others), in_b = count(b & above_others);
    const int sure = in_a > in_b ? in_a : in_b;  // each falls to the side, partner or not
    if (theirs + left - sure >= kTricksToWinHand) return false;
    w.tricks[static_cast<std::size_t>(team)] = kTricksToWinHand;
    return true;
}

// Plays the hand in `w` out to its end (or until the seat to move holds no card), every seat by
// the first policy but those of `good_team` (0, 1, or -1 for none), which play with the good habits.
void play_out(World& w, FastRng& rng, int good_team = -1);

}  // namespace hokm::bot
