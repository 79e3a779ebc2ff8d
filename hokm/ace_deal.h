#pragma once

// The ace deal that picks the hakem at the start of a game: cards are thrown face up, one per seat,
// starting at the seat after the first dealer. Under rule `r` false the first ace makes its
// receiver hakem. Under rule `r` true the first ace makes the hakem, dealing goes on skipping the
// hakem, and the second ace makes his partner, who then moves opposite the hakem.

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "hokm/seats.h"

namespace hokm {

struct AceThrow {
    int seat = kNoSeat;
    int code = 0;  // natural
};

struct AceDeal {
    bool decided = false;    // false when the deck ran out first
    int hakem = kNoSeat;
    int partner = kNoSeat;   // receiver of the second ace (rule `r`), else kNoSeat
    std::vector<AceThrow> throws;  // up to and including the deciding ace
};

// `deck`: natural codes in the order they leave the deck (`play.cards`); `dealer`: the first
// dealer's seat. A server sends the first throws.size() codes of its deck.
AceDeal ace_deal(std::span<const int> deck, int dealer, bool partners_by_ace);

// The two seats whose players change places so the partner sits opposite the hakem; nullopt when
// he already does (or there is no partner).
std::optional<std::pair<int, int>> partner_exchange(const AceDeal& deal);

}  // namespace hokm
