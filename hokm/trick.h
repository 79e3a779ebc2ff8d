#pragma once

// The state of the trick on the table and how each play changes it, under a trump suit or a
// no-trump mode; and the running number of a play within the hand.

#include <span>

#include "hokm/cards.h"
#include "hokm/seats.h"

namespace hokm {

inline constexpr int kPlaysPerHand = 52;
inline constexpr int kPlaysPerTrick = 4;

// `card_counter`: 1..52, the number of the next play in the hand.
constexpr bool leads_trick(int card_counter) { return card_counter % kPlaysPerTrick == 1; }
constexpr bool completes_trick(int card_counter) { return card_counter % kPlaysPerTrick == 0; }
constexpr int trick_number(int card_counter) { return (card_counter + kPlaysPerTrick - 1) / kPlaysPerTrick; }

// The fields the table keeps for the trick (and the snapshot's `g_status` items 1 to 4).
struct TrickState {
    int zamine = kNoSuit;        // suit led
    int win_rank = 0;            // ordering rank of the card winning so far
    bool borideh = false;        // a trump has won over an earlier card of this trick
    int win_player = kNoSeat;    // seat winning so far

    bool operator==(const TrickState&) const = default;
};

// One play. A lead sets the trick; after it, a card of the led suit wins by a higher ordering rank
// until a trump has won, a trump wins over any non-trump and over a lower trump, and any other
// card never wins. Under a no-trump mode no suit equals `hokm`, so only the led suit can win.
TrickState play_card(const TrickState& trick, bool leads, int seat, int natural_code, int hokm);

// Winner of a trick given its cards in play order, the first played by `leader`.
int trick_winner(std::span<const int> natural_codes, int leader, int hokm);

}  // namespace hokm
