#include "hokm/bot_facts.h"

#include <algorithm>

namespace hokm::bot {

CardSet Facts::possible(int seat) const {
    CardSet out = unseen;
    for (int s = 0; s < kSuits; ++s)
        if (is_void(seat, s)) out &= ~lane(s);
    return out & ~assumed[static_cast<std::size_t>(seat)];
}

Facts facts_of(const SeatView& v, int memory) {
    Facts f;
    f.hokm = v.hokm;
    f.trump = is_trump_suit(v.hokm) ? v.hokm : kNoSuit;
    f.me = v.seat;
    f.tricks = v.tricks;
    f.hands = v.hands;
    f.rules = v.rules;
    f.hakem = v.hakem;
    for (int s = 0; s < kSuits; ++s)
        for (int c : v.hand.suit(s)) f.mine |= one(bit_of(c, v.hokm));

    std::array<bool, kSeats> discarded{};
    std::array<int, kSeats> signal{-1, -1, -1, -1};
    int led = kNoSuit, win = 0, win_seat = kNoSeat;
    const std::size_t remembered = v.trick.size() + static_cast<std::size_t>(std::max(memory, 0)) * kPlaysPerTrick;
    const std::size_t first = v.played.size() > remembered ? v.played.size() - remembered : 0;
    for (std::size_t i = first; i < v.played.size(); ++i) {
        const SeatPlay& p = v.played[i];
        if (!is_valid_code(p.code) || p.seat < 0 || p.seat >= kSeats) continue;
        const int b = bit_of(p.code, v.hokm);
        const auto seat = static_cast<std::size_t>(p.seat);
        const int pos = static_cast<int>(i % kPlaysPerTrick);
        const CardSet gone = f.played | f.mine;
        const bool opponent = team_of(p.seat) != f.team();
        const bool takes = pos == 0 || beats(b, win, f.trump);
        if (pos == 0) {
            led = bit_suit(b);
            if (opponent && (lane(led) & above(b) & ~f.played)) {
                // A low lead is the lowest of its suit, and the leader had no winner to cash: he
                // holds the best card left of no side suit he could have led safely.
                f.assumed[seat] |= below(b) & ~gone;
                const bool trumps_left = f.trump >= 0 && (lane(f.trump) & ~f.played);
                for (int t = 0; t < kSuits; ++t) {
                    if (t == f.trump) continue;
                    const CardSet left = lane(t) & ~f.played;
                    if (!left) continue;
                    const bool ruffed = trumps_left && (f.is_void(next_seat(p.seat), t) || f.is_void(previous_seat(p.seat), t));
                    if (!ruffed) f.assumed[seat] |= one(top(left)) & ~gone;
                }
                // A low trump is led only when nothing else is left.
                if (led == f.trump)
                    for (int t = 0; t < kSuits; ++t)
                        if (t != f.trump) f.assumed[seat] |= lane(t) & ~gone;
            }
        } else {
            const bool against = team_of(win_seat) != team_of(p.seat);
            if (opponent && !takes) f.assumed[seat] |= below(b) & ~gone;  // low when not winning
            if (opponent && takes && pos == 3 && bit_suit(b) == bit_suit(win))
                f.assumed[seat] |= below(b) & above(win) & ~gone;  // the last seat wins as cheaply as it can
            if (opponent && takes && bit_suit(b) == f.trump && bit_suit(win) != f.trump)
                f.assumed[seat] |= below(b) & ~gone;  // ruffs low
            if (bit_suit(b) == led) {
                // The third and the last seat take an opponent's trick whenever they can.
                if (opponent && against && pos >= 2 && bit_suit(win) == led && !beats(b, win, f.trump))
                    f.assumed[seat] |= above(win) & ~gone;
            } else {
                f.voids[seat] |= 1u << led;
                // A void seat ruffs an opponent's trick whenever it can.
                if (opponent && against && f.trump >= 0 && bit_suit(b) != f.trump)
                    f.assumed[seat] |= (bit_suit(win) == f.trump ? above(win) : lane(f.trump)) & ~gone;
                if (bit_suit(b) != f.trump && !discarded[seat]) {
                    discarded[seat] = true;
                    if (bit_rank(b) >= kSignalRank) {
                        // The best card of the suit still out at that moment, other than this one.
                        const CardSet left = lane(bit_suit(b)) & ~f.played & ~one(b);
                        if (left) signal[seat] = top(left);
                    }
                }
            }
        }
        if (takes) {
            win = b;
            win_seat = p.seat;
        }
        f.played |= one(b);
        f.shown[seat] |= one(b);
    }
    f.unseen = kAllCards & ~f.mine & ~f.played;
    f.n = static_cast<int>(v.trick.size());
    f.leader = f.n ? v.trick.front().seat : v.seat;
    // Everyone started with as many cards; those who played to this trick hold one fewer.
    for (int s = 0; s < kSeats; ++s) {
        const auto i = static_cast<std::size_t>(s);
        f.held[i] = count(f.mine);
        if (signal[i] >= 0 && s != f.me && (f.unseen & one(signal[i]))) f.promised[i] = signal[i];
    }
    for (int k = 0, q = f.leader; k < f.n && q >= 0; ++k, q = next_seat(q)) --f.held[static_cast<std::size_t>(q)];

    for (int i = 0; i < f.n && i < kPlaysPerTrick; ++i) {
        const int b = bit_of(v.trick[static_cast<std::size_t>(i)].code, v.hokm);
        f.trick[static_cast<std::size_t>(i)] = b;
        if (i == 0 || beats(b, f.win_bit, f.trump)) {
            f.win_bit = b;
            f.win_seat = v.trick[static_cast<std::size_t>(i)].seat;
        }
    }
    f.led = f.n ? bit_suit(f.trick[0]) : kNoSuit;
    return f;
}

}  // namespace hokm::bot
