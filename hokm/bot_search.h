#pragma once

// The strong bots' search: where it pays (a lead, and the second or third seat out of the led
// suit), the card the bot's rules pick is tried against the other candidates in guessed deals that
// agree with what the seat has seen and with how the others would have played in them, each deal
// played out to the end of the hand; another card replaces the rules' card only when it does
// clearly better over the deals.

#include "hokm/bot_policy.h"
#include "hokm/bot_rules.h"

namespace hokm::bot {

struct SearchSettings {
    int void_worlds = 12;        // guessed deals, second or third seat out of the led suit
    int lead_worlds = 24;        // guessed deals for a lead with at most 8 cards in hand
    int early_lead_worlds = 8;   // ... with 9 to 11 cards
    int first_lead_worlds = 0;   // ... with 12 or 13 (the deals know little yet: the rules lead)
    int tries = 4;               // guesses drawn per deal kept, at most
    double margin = 0.02;        // share of the hand's worth another card must win by

    // A search with the fewest deals, for tests that only need every path taken.
    static SearchSettings lightest() { return {1, 1, 1, 1, 1, 0.02}; }
};

int search_play(const SeatView& view, const Skill& skill, const SearchSettings& settings, Shuffler& rng);

}  // namespace hokm::bot
