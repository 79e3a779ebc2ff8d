/*
 * Fixes the exact deck of one seed, then checks that decks are permutations and that bounded draws
 * stay in range and reach every residue.
 */
#include "hokm/shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace hokm {
namespace {

TEST(Shuffle, ARecordedSeedReplaysTheSameDeck) {
    // Checked in (and matched by an independent MT19937-64): a change here breaks recorded games.
    const Deck want{25, 3,  23, 55, 57, 12, 26, 39, 20, 35, 59, 19, 14,  //
                    9,  42, 5,  6,  44, 36, 53, 33, 32, 40, 10, 38, 41,  //
                    13, 7,  2,  48, 21, 11, 27, 34, 52, 37, 58, 4,  54,  //
                    28, 18, 56, 29, 17, 43, 22, 50, 24, 8,  51, 47, 49};
    EXPECT_EQ(shuffled_deck(20240611), want);
}

TEST(Shuffle, EveryDeckIsAPermutation) {
    Shuffler s(7);
    // The declarators are evaluated left to right, so `second` continues the engine state left by
    // `first`.
    const Deck first = s.deck(), second = s.deck();
    EXPECT_NE(first, second);
    for (Deck d : {first, second}) {
        std::sort(d.begin(), d.end());
        EXPECT_EQ(d, ordered_deck());
    }
}

TEST(Shuffle, BelowStaysInRange) {
    Shuffler s(1);
    // Zero lies below the documented minimum; the early return avoids a remainder by zero.
    EXPECT_EQ(s.below(0), 0u);
    EXPECT_EQ(s.below(1), 0u);
    std::array<int, 3> seen{};
    for (int i = 0; i < 300; ++i) ++seen[s.below(3)];
    // About 100 hits are expected per value, and the fixed seed keeps the result repeatable.
    for (int n : seen) EXPECT_GT(n, 50);
    const std::uint64_t big = (std::uint64_t{1} << 63) + 1;  // rejects almost half the outputs
    // The threshold here is 2^64 mod (2^63 + 1) = 2^63 - 1, so the redraw loop really runs.
    for (int i = 0; i < 100; ++i) EXPECT_LT(s.below(big), big);
}

}  // namespace
}  // namespace hokm
