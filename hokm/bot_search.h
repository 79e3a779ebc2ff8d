#pragma once

// The strong bots' search: where it pays (a lead, and the second or third seat), the card the
// bot's rules pick is tried against the other candidates in guessed deals that agree with what the
// seat has seen and with how the others would have played in them, each deal played out to the
// end of the hand. A card that does clearly better than the rules' one over those deals must do so
// again in fresh deals before it replaces it: of many cards scored on the same few deals, the best
// score is often luck.

#include "hokm/bot_policy.h"
#include "hokm/bot_rules.h"

namespace hokm::bot {

struct SearchSettings {
    int first_lead_worlds = 0;    // guessed deals for a lead with 12 or 13 cards in hand (the deals know
                                  // little yet: the rules lead)
    int early_lead_worlds = 16;   // ... with 9 to 11 cards
    int lead_worlds = 32;         // ... with at most 8
    int void_worlds = 12;         // second or third seat out of the led suit
    int follow_worlds = 12;       // second or third seat following suit
    double recheck = 1.5;         // fresh deals for the card that beat the rules' one, per deal of the first round
    int tries = 4;                // guesses drawn per deal kept, at most
    double margin = 0.02;         // share of the hand's worth another card must win by
    bool own_habits = true;       // the searching side's seats play out with the good habits
    double prune = 0.5;           // a card this far behind the best, in shares of the hand's worth
                                  // times the root of the deals played, is tried no more (0: never)
    int last_worlds = 8;          // the last seat, once the own side plays its last cards knowing each deal
    int ending_cards = 5;         // with this many cards in hand or fewer, the own side's cards in each
                                  // deal are chosen knowing it rather than by the rules (0: never)

    // A search with the fewest deals, for tests that only need every path taken.
    static SearchSettings lightest() { return {1, 1, 1, 1, 1, 1.0, 1, 0.02, true, 0.5, 1, 4}; }
};

int search_play(const SeatView& view, const Skill& skill, const SearchSettings& settings, Shuffler& rng);

}  // namespace hokm::bot
