#pragma once

// The deal after the cut: the deck's entries 0..19 go in four groups of five, 20..51 in eight groups
// of four; the first group to the hakem and each next group to the next seat. The hakem's first five
// are `_5ta`; every hand in deal order is what `get_Cards` carries.

#include <array>
#include <span>

#include "hokm/cards.h"

namespace hokm {

constexpr int deal_group(int entry) { return entry < 20 ? entry / 5 : 4 + (entry - 20) / 4; }
constexpr int deal_seat(int entry, int hakem) { return (hakem + deal_group(entry)) % 4; }

// The 13 deck entries `seat` receives, in deal order.
std::array<int, 13> seat_entries(int seat, int hakem);

// Each seat's 13 cards in deal order; `deck` holds 52 codes in the order they are dealt.
std::array<std::array<int, 13>, 4> deal_hands(std::span<const int, kDeckSize> deck, int hakem);

// The client's `cardIndex`: entry i of the deal is card object result[i]; local seat 0's entries
// map in order to objects 0..12, all others in order to 13..51.
std::array<int, kDeckSize> card_index_order(int hakem);

}  // namespace hokm
