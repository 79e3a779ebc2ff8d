#pragma once

// Deck orders that replay from a recorded seed on any platform: std::mt19937_64, whose output the
// C++ standard fixes, drives our own Fisher-Yates with rejection sampling, so no standard library
// distribution (whose results differ between implementations) is involved.

#include <array>
#include <cstdint>
#include <random>

#include "hokm/cards.h"

namespace hokm {

using Deck = std::array<int, kDeckSize>;

// Natural codes, suit 0 to 3, each 2 to ace.
Deck ordered_deck();

class Shuffler {
public:
    explicit Shuffler(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, n); n >= 1.
    std::uint64_t below(std::uint64_t n);

    // The next deck: ordered_deck() shuffled. Successive decks of one seed differ.
    Deck deck();

private:
    std::mt19937_64 engine_;
};

// The first deck of `seed`.
Deck shuffled_deck(std::uint64_t seed);

}  // namespace hokm
