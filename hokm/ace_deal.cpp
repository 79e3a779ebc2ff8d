/*
 * Deals the deck round the seats until an ace picks the hakem and, with partners_by_ace, a second
 * ace picks the partner; partner_exchange then names the two seats to swap, if any.
 */
#include "hokm/ace_deal.h"

#include "hokm/cards.h"

namespace hokm {

AceDeal ace_deal(std::span<const int> deck, int dealer, bool partners_by_ace) {
    AceDeal d;
    // The double modulo also brings a negative dealer into range: -1 becomes kSeats - 1.
    int seat = next_seat(((dealer % kSeats) + kSeats) % kSeats);
    for (int code : deck) {
        d.throws.push_back({seat, code});
        if (rank_of(code) == kAce && is_valid_code(code)) {
            if (!partners_by_ace) {
                d.hakem = seat;
                d.decided = true;
                return d;
            }
            if (d.hakem == kNoSeat) {
                d.hakem = seat;
            } else {
                d.partner = seat;
                d.decided = true;
                return d;
            }
        }
        seat = next_seat(seat);
        // The hakem is passed over, so the second ace falls to another seat.
        if (seat == d.hakem) seat = next_seat(seat);
    }
    // The deck ran out first, so decided was not set.
    return d;
}

std::optional<std::pair<int, int>> partner_exchange(const AceDeal& deal) {
    if (!deal.decided || deal.partner == kNoSeat || deal.partner == partner_of(deal.hakem)) return std::nullopt;
    return std::pair{deal.partner, partner_of(deal.hakem)};
}

}  // namespace hokm
