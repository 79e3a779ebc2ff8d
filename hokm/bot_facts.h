#pragma once

// What a seat knows at its turn, worked out from its view alone (bot_policy.h): its own cards, the
// cards gone, which seats have shown a void, how many cards each still holds, the trick on the
// table, and what the partnership's discards said.

#include <array>

#include "hokm/bot_cards.h"
#include "hokm/bot_policy.h"

namespace hokm::bot {

// Our signal: a side-suit discard of this ordering rank or higher, while void in the led suit,
// says "I hold the best card left in this suit: lead it to me". Lower discards say nothing.
inline constexpr int kSignalRank = 10;

struct Facts {
    int hokm = kHokmNotChosen;
    int trump = kNoSuit;  // trump suit, or kNoSuit under a no-trump mode
    int me = kNoSeat;
    CardSet mine = 0;
    CardSet played = 0;                  // this hand, the trick on the table included
    CardSet unseen = 0;                  // held by the three other seats
    std::array<CardSet, kSeats> shown{}; // what each seat played this hand
    std::array<unsigned, kSeats> voids{};  // bit s: the seat holds no card of suit s
    std::array<int, kSeats> held{};      // cards each seat still holds
    // Cards an opponent does not hold if it plays as a plain sound player does: low when not
    // winning, as cheaply as it can when winning, the third and the last seat taking the trick
    // when they can, a seat out of the led suit ruffing when it can, a low lead only without a
    // winner to cash. Unlike the voids, these may be wrong; a guess drops them when they do not fit.
    std::array<CardSet, kSeats> assumed{};
    // The card a seat's signal promised (the best of its suit left at the time), -1 for none;
    // only while it is still unseen.
    std::array<int, kSeats> promised{-1, -1, -1, -1};

    // The trick on the table.
    int leader = kNoSeat;
    int n = 0;                           // cards on it
    std::array<int, kPlaysPerTrick> trick{};  // bits, in play order
    int led = kNoSuit;
    int win_seat = kNoSeat;
    int win_bit = 0;

    TeamCounts tricks{};  // team 0, team 1
    TeamCounts hands{};
    ScoringRules rules;
    int hakem = kNoSeat;

    int partner() const { return partner_of(me); }
    int team() const { return team_of(me); }
    bool is_void(int seat, int suit) const { return (voids[static_cast<std::size_t>(seat)] >> suit) & 1u; }
    unsigned voids_of(int seat) const { return voids[static_cast<std::size_t>(seat)]; }
    int promised_card(int seat) const { return promised[static_cast<std::size_t>(seat)]; }
    CardSet shown_by(int seat) const { return shown[static_cast<std::size_t>(seat)]; }
    // Unseen cards a seat may hold: none of a suit it has shown void in.
    CardSet possible(int seat) const;
};

// `memory`: how many of the last whole tricks the seat remembers (all by default); the trick on
// the table it always sees.
Facts facts_of(const SeatView& view, int memory = kTricksPerHand);

}  // namespace hokm::bot
