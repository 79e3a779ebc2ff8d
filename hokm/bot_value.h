#pragma once

// What a hand's outcome is worth to a team: its chance of winning the game afterwards, under the
// table's scoring rules. A hand won by a kot (or lost to one) moves the game by more than one.

#include "hokm/scoring.h"

namespace hokm::bot {

// The chance that team 0 wins the game from hand counts `hands` when the hakem of the next hand
// sits in team `hakem_team`; one hand is assumed to go as hands between good players go.
double game_chance(const ScoringRules& rules, TeamCounts hands, int hakem_team);

// A hand's four outcomes as they count for `team`: won, won by a kot, lost, lost to a kot.
struct HandValues {
    double win = 1, win_kot = 1, lose = 0, lose_kot = 0;

    double of(bool won, bool kot) const { return won ? (kot ? win_kot : win) : (kot ? lose_kot : lose); }
};
HandValues hand_values(const ScoringRules& rules, TeamCounts hands, int hakem, int team);

}  // namespace hokm::bot
