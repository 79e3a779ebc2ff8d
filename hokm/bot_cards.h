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
constexpr int bit_suit(int bit) { return bit / kLaneBits; }
constexpr int bit_rank(int bit) { return bit % kLaneBits; }  // ordering rank
constexpr CardSet one(int bit) { return CardSet{1} << bit; }

constexpr int bit_of(int natural, int hokm) {
    return suit_of(natural) * kLaneBits + ordering_rank(rank_of(natural), hokm);
}
constexpr int natural_of(int bit, int hokm) { return card_code(bit_suit(bit), natural_rank(bit_rank(bit), hokm)); }

namespace detail {
// Cards in a 13-bit lane, for machines without a population-count instruction, where
// std::popcount is a library call.
inline constexpr auto kLaneCount = [] {
    std::array<unsigned char, 1 << 13> t{};
    for (unsigned i = 1; i < t.size(); ++i) t[i] = static_cast<unsigned char>(t[i >> 1] + (i & 1u));
    return t;
}();
}  // namespace detail

inline int count(CardSet s) {
#if defined(__POPCNT__) || defined(__aarch64__) || defined(__ARM_NEON)
    return std::popcount(s);
#else
    const auto lane_count = [&](int k) { return detail::kLaneCount[(s >> (kLaneBits * k + 2)) & 0x1FFFu]; };
    return lane_count(0) + lane_count(1) + lane_count(2) + lane_count(3);
#endif
}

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
