/*
 * Checks who gets which deck entries for each hakem, that the hands agree with those entries, and
 * how entries map to card objects. Expected entries are written out as runs, independently of the
 * grouping formula.
 */
#include "hokm/deal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "hokm/shuffle.h"

namespace hokm {
namespace {

using Entries = std::array<int, 13>;

// Runs are inclusive at both ends and must total 13, the size of the array: one of five and two of
// four.
Entries entries(std::initializer_list<std::pair<int, int>> runs) {
    Entries e{};
    int n = 0;
    for (auto [from, to] : runs)
        for (int i = from; i <= to; ++i) e[n++] = i;
    return e;
}

TEST(Deal, SeatZeroReceivesByTheHakemsSeat) {
    EXPECT_EQ(seat_entries(0, 0), entries({{0, 4}, {20, 23}, {36, 39}}));
    // With hakem 1, seat 0 is three seats on, so it takes groups 3, 7 and 11.
    EXPECT_EQ(seat_entries(0, 1), entries({{15, 19}, {32, 35}, {48, 51}}));
    EXPECT_EQ(seat_entries(0, 2), entries({{10, 14}, {28, 31}, {44, 47}}));
    EXPECT_EQ(seat_entries(0, 3), entries({{5, 9}, {24, 27}, {40, 43}}));
}

TEST(Deal, HandsInDealOrderHakemFirstFive) {
    const Deck deck = ordered_deck();
    const auto hands = deal_hands(deck, 2);
    EXPECT_EQ(std::vector<int>(hands[2].begin(), hands[2].begin() + 5),
              std::vector<int>(deck.begin(), deck.begin() + 5));
    for (int s = 0; s < 4; ++s) {
        const Entries e = seat_entries(s, 2);
        for (int k = 0; k < 13; ++k) EXPECT_EQ(hands[s][k], deck[e[k]]);
    }
}

TEST(Deal, CardIndexPutsTheLocalHandInObjectsZeroToTwelve) {
    const auto order = card_index_order(1);
    const Entries own = seat_entries(0, 1);
    for (int k = 0; k < 13; ++k) EXPECT_EQ(order[own[k]], k);
    // Seat 0 first receives at entry 15 here, so entries 0..14 fill objects 13..27; entries 15..19
    // are its own, and entry 20 carries on at 28.
    EXPECT_EQ(order[0], 13);
    EXPECT_EQ(order[14], 27);
    EXPECT_EQ(order[20], 28);
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::array<int, 52> all{};
    std::iota(all.begin(), all.end(), 0);
    // Sorting to exactly 0..51 proves that no object is used twice or left out.
    EXPECT_EQ(sorted, all);
}

}  // namespace
}  // namespace hokm
