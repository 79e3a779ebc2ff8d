/*
 * Builds the sorted deck and permutes it with draws from a seeded engine, so the number and order
 * of draws are part of the result.
 */
#include "hokm/shuffle.h"

#include <utility>

namespace hokm {

Deck ordered_deck() {
    Deck d{};
    int i = 0;
    for (int s = 0; s < kSuits; ++s)
        for (int r = kLowRank; r <= kAce; ++r) d[i++] = card_code(s, r);
    return d;
}

std::uint64_t Shuffler::below(std::uint64_t n) {
    if (n <= 1) return 0;
    // Drop the 2^64 mod n lowest outputs so every residue is equally likely.
    const std::uint64_t threshold = (0 - n) % n;
    // 0 - n wraps to 2^64 - n, which has the remainder of 2^64. For n = 3 the threshold is 1, so
    // just the output 0 is redrawn.
    std::uint64_t x = 0;
    do {
        x = engine_();
    } while (x < threshold);
    return x % n;
}

Deck Shuffler::deck() {
    Deck d = ordered_deck();
    // The bound i + 1 lets a card stay where it is; with i alone some orders could not occur.
    for (std::size_t i = d.size() - 1; i > 0; --i) std::swap(d[i], d[below(i + 1)]);
    return d;
}

Deck shuffled_deck(std::uint64_t seed) { return Shuffler(seed).deck(); }

}  // namespace hokm
