#pragma once

// A small, fast generator for the strong bots' guesses, seeded from the game's generator so that
// a recorded seed replays the same choices.

#include <cstdint>

namespace hokm::bot {

class FastRng {
public:
    // xorshift64*, started from a splitmix64 step of the seed (never zero).
    explicit FastRng(std::uint64_t seed) {
        std::uint64_t z = seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        s_ = (z ^ (z >> 31)) | 1u;
    }
    std::uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    // Uniform enough in [0, n) for n well below 2^32.
    unsigned below(unsigned n) { return static_cast<unsigned>(((next() >> 32) * n) >> 32); }

private:
    std::uint64_t s_ = 1;
};

}  // namespace hokm::bot
