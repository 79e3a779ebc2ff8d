/*
 * Builds three views of one deal by walking the 52 deck entries in order and asking deal_seat who
 * receives each. Because the walk is in deal order, every hand comes out in that order too.
 */
#include "hokm/deal.h"

namespace hokm {

std::array<int, 13> seat_entries(int seat, int hakem) {
    std::array<int, 13> out{};
    int n = 0;
    for (int e = 0; e < kDeckSize; ++e)
        if (deal_seat(e, hakem) == seat) out[n++] = e;
    return out;
}

std::array<std::array<int, 13>, 4> deal_hands(std::span<const int, kDeckSize> deck, int hakem) {
    std::array<std::array<int, 13>, 4> hands{};
    std::array<int, 4> n{};
    for (int e = 0; e < kDeckSize; ++e) {
        const int s = deal_seat(e, hakem);
        hands[s][n[s]++] = deck[e];
    }
    return hands;
}

std::array<int, kDeckSize> card_index_order(int hakem) {
    std::array<int, kDeckSize> order{};
    int own = 0, other = 13;
    // Seat 0 receives exactly 13 entries, so own stops at 12 and never meets other, which starts
    // at 13.
    for (int e = 0; e < kDeckSize; ++e) order[e] = deal_seat(e, hakem) == 0 ? own++ : other++;
    return order;
}

}  // namespace hokm
