#pragma once

// Guessed deals and quick play-outs for the strong bots: a deal of the unseen cards that agrees
// with everything the seat knows, and the rest of the hand played out in it, each seat deciding
// from what it would see, so a card can be judged by how the hand ends in many such deals.

#include <array>
#include <cstdint>

#include "hokm/bot_cards.h"
#include "hokm/bot_facts.h"

namespace hokm::bot {

// A small, fast generator for the guesses, seeded from the game's generator so that a recorded
// seed replays the same choices.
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

// The state of a hand in play, every hand open.
struct World {
    std::array<CardSet, kSeats> hands{};
    int trump = kNoSuit;
    int turn = kNoSeat;
    int leader = kNoSeat;
    int n = 0;
    std::array<int, kPlaysPerTrick> trick{};
    int win_seat = kNoSeat;
    int win_bit = 0;
    TeamCounts tricks{};
    CardSet played = 0;                     // this hand, the trick on the table included
    std::array<unsigned, kSeats> voids{};   // bit s: the seat has shown it holds no card of suit s

    // Plays `bit` for the seat to move (it must hold it); a fourth card closes the trick.
    void play(int bit);
    bool hand_over() const { return tricks[0] >= kTricksToWinHand || tricks[1] >= kTricksToWinHand; }
};

// The world of `f` with the other seats holding `hands` (the own hand is taken from `f`).
World world_of(const Facts& f, const std::array<CardSet, kSeats>& hands);

// Deals the unseen cards to the other three seats: as many as each holds, none of a suit it has
// shown void in, none an opponent's plays rule out if he plays soundly (those are dropped when no
// deal fits them), a promised card to its promiser. False only for positions no real hand reaches.
bool guess_hands(const Facts& f, FastRng& rng, std::array<CardSet, kSeats>& hands);

// The card the first policy the bots played would play, from what the seat to move sees in `w`
// (its own hand, the cards gone, the voids shown, the trick): the model of the other players in
// guessed deals.
int first_policy_move(const World& w, FastRng& rng);

}  // namespace hokm::bot
