#pragma once

// Guessed deals for the strong bots: the unseen cards dealt to the other three seats in a way
// that agrees with everything the seat knows.

#include <array>
#include <cstdint>

#include "hokm/bot_cards.h"
#include "hokm/bot_facts.h"
#include "hokm/bot_rng.h"

namespace hokm::bot {

// Deals the unseen cards to the other three seats: as many as each holds, none of a suit it has
// shown void in, none an opponent's plays rule out if he plays soundly (those are dropped when no
// deal fits them), a promised card to its promiser. What does not change from one guess to the
// next is worked out once, so a search can draw many guesses cheaply.
class DealGuesser {
public:
    explicit DealGuesser(const Facts& f);

    // One guessed deal into `hands` (the own seat's left empty). False only for positions no real
    // hand reaches.
    bool guess(FastRng& rng, std::array<CardSet, kSeats>& hands) const;

private:
    // The guess as far as it is settled before the random pass, with or without the assumptions.
    struct Plan {
        std::array<CardSet, kSeats> may{};    // unseen cards each seat may hold
        std::array<CardSet, 3> fixed{};       // by the seat's place in `seats`: cards only it may hold, its promised card
        std::array<int, 3> room{};            // cards it still takes
        CardSet pool = 0;                     // unseen cards
        CardSet singly = 0;                   // dealt one at a time: those two seats may hold, and the hakem's odds for a trump
        CardSet rest = 0;                     // dealt as a plain deal: those all three may hold
        std::array<std::uint8_t, kDeckSize> rest_cards{};  // the same as a list, to shuffle
        int rest_n = 0;
        CardSet trumps = 0;
        int hakem_k = -1;                     // the hakem's place in `seats`, -1 when the own seat is hakem
        // A card dealt singly goes to a seat with odds of its room left times this (0: may not hold it).
        std::array<std::array<std::uint8_t, 64>, 3> odds{};  // by card bit
    };
    static Plan plan_of(const Facts& f, const std::array<int, 3>& seats);
    bool attempt(const Plan& p, FastRng& rng, std::array<CardSet, kSeats>& hands) const;

    std::array<int, 3> seats_{};
    std::array<int, kSeats> held_{};
    Plan sound_, plain_;
};

// One guess from scratch: for tests and one-off uses.
bool guess_hands(const Facts& f, FastRng& rng, std::array<CardSet, kSeats>& hands);

}  // namespace hokm::bot
