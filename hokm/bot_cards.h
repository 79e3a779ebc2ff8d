#pragma once

// Sets of cards as bit masks, for the bots' fast reasoning: one 16-bit lane per suit, the bit of a
// card its ordering rank (2..14) under the hand's trump value, so within a lane a higher bit beats a
// lower one whatever the mode.

#include <array>
#include <bit>
#include <cstdint>

#include "hokm/cards.h"

namespace hokm::bot {

using CardSet = std::uint64_t;

inline constexpr int kLaneBits = 16;
inline constexpr CardSet kLane = 0x7FFCull;  // ranks 2..14
inline constexpr CardSet kAllCards = kLane | kLane << 16 | kLane << 32 | kLane << 48;

constexpr CardSet lane(int suit) { return kLane << (kLaneBits * suit); }
// A card's bit is never negative: shifts and masks, not signed division.
constexpr int bit_suit(int bit) { return bit >> 4; }
constexpr int bit_rank(int bit) { return bit & (kLaneBits - 1); }  // ordering rank
constexpr CardSet one(int bit) { return CardSet{1} << bit; }

constexpr int bit_of(int natural, int hokm) {
    return suit_of(natural) * kLaneBits + ordering_rank(rank_of(natural), hokm);
}
constexpr int natural_of(int bit, int hokm) { return card_code(bit_suit(bit), natural_rank(bit_rank(bit), hokm)); }

inline int count(CardSet s) {
#if defined(__POPCNT__) || defined(__aarch64__) || defined(__ARM_NEON)
    return std::popcount(s);
#else
    // Without a population-count instruction std::popcount is a library call; add the bits up
    // in place instead.
    s -= (s >> 1) & 0x5555555555555555ull;
    s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
    s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((s * 0x0101010101010101ull) >> 56);
#endif
}

// The number of cards of each suit in a set, counted at once.
class LaneCounts {
public:
    explicit LaneCounts(CardSet s) {
        s -= (s >> 1) & 0x5555555555555555ull;
        s = (s & 0x3333333333333333ull) + ((s >> 2) & 0x3333333333333333ull);
        s = (s + (s >> 4)) & 0x0F0F0F0F0F0F0F0Full;
        packed_ = (s + (s >> 8)) & 0x00FF00FF00FF00FFull;
    }
    int operator[](int suit) const { return static_cast<int>((packed_ >> (kLaneBits * suit)) & 0xFFu); }

private:
    std::uint64_t packed_ = 0;
};

// Seats of a hand in play (never kNoSeat), by bit operations: the shared ones in seats.h also take
// kNoSeat, and the play-outs ask them hundreds of millions of times.
constexpr int team_at(int seat) { return seat & 1; }
constexpr int seat_after(int seat) { return (seat + 1) & 3; }
constexpr int seat_before(int seat) { return (seat + 3) & 3; }
constexpr int partner_at(int seat) { return (seat + 2) & 3; }

inline int top(CardSet s) { return 63 - std::countl_zero(s); }  // s != 0
inline int bottom(CardSet s) { return std::countr_zero(s); }    // s != 0

// Cards of the bit's suit above / below it.
constexpr CardSet above(int bit) { return lane(bit_suit(bit)) & ~((one(bit) << 1) - 1); }
constexpr CardSet below(int bit) { return lane(bit_suit(bit)) & (one(bit) - 1); }

// Whether card `c` takes the trick from the card `w` now winning it; `trump` is a suit or kNoSuit.
constexpr bool beats(int c, int w, int trump) {
    return bit_suit(c) == bit_suit(w) ? c > w : bit_suit(c) == trump;
}

// Whether a hand holding `h` can take the trick from `w` when `led` was led.
constexpr bool can_beat(CardSet h, int w, int led, int trump) {
    const CardSet follow = h & lane(led);
    if (follow) return bit_suit(w) == led && (follow & above(w)) != 0;
    if (trump < 0) return false;
    const CardSet t = h & lane(trump);
    if (!t) return false;
    return bit_suit(w) != trump || (t & above(w)) != 0;
}

}  // namespace hokm::bot
