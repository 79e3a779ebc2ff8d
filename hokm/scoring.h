#pragma once

// Counting tricks within a hand and hands within a game, with the table's rule variants.
// Teams are 0 (seats 0 and 2) and 1 (seats 1 and 3); see seats.h.

#include <array>

#include "hokm/rules_info.h"

namespace hokm {

inline constexpr int kTricksToWinHand = 7;
inline constexpr int kTricksPerHand = 13;

using TeamCounts = std::array<int, 2>;

// What a completed trick means for the hand.
struct TrickTally {
    enum class Kind {
        next_trick,  // play goes on, the winner leads
        hand_won,    // `team` took its seventh trick: score the hand
        game_won,    // `team` took all thirteen: the game is over
    };
    Kind kind = Kind::next_trick;
    int team = 0;          // the trick's team, or the team the hand or game went to
    TeamCounts tricks{};   // counts after the trick
};

// Credits a trick to `team`. Counts from a snapshot can show seven already on the other side; then
// that side wins the hand 7-0.
TrickTally tally_trick(TeamCounts tricks, int team);

enum class Kot {
    none,       // the losers took a trick: 1 hand
    kot,        // the losers, not the hakem's team, took none: 2 hands
    hakem_kot,  // the losers are the hakem's team and took none: 3 hands
};

// The rule variants that bear on scoring.
struct ScoringRules {
    int goal = 3;          // hands to win the game, 1..7
    bool koot_d6 = false;  // a plain kot from goal - 1 does not end the game
    bool _6655 = false;    // (goal - 1) all becomes (goal - 2) all

    bool operator==(const ScoringRules&) const = default;
};
ScoringRules scoring_rules(const hokm_Rules_Info& rules);

struct HandScore {
    int winner = 0;            // team that took the hand
    Kot kot = Kot::none;
    int increment = 1;         // 1, 2 or 3
    TeamCounts hands{};        // hand counts after this hand
    bool game_over = false;    // `winner` won the game
    bool six_six = false;      // the counts were set back by `_6655` (its chat line shows)
    bool kot_dast_six = false; // `koot_d6` turned the kot into a setback (chat line `hokm_26`)
    int next_hakem = 0;        // hakem of the next hand; unchanged when the game is over

    bool operator==(const HandScore&) const = default;
};

// Scores a finished hand: `hands` before it, `tricks` taken in it (the team with more won),
// `hakem` the hand's hakem seat.
HandScore score_hand(const ScoringRules& rules, TeamCounts hands, TeamCounts tricks, int hakem);

// A game's running totals, as the end of game reports them.
struct GameScore {
    TeamCounts hands{};
    TeamCounts kots{};        // kots each team made
    TeamCounts hakem_kots{};  // hakem kots each team made
    int hakem = 0;
    int winner = -1;          // team, -1 while the game runs

    bool over() const { return winner >= 0; }
    bool operator==(const GameScore&) const = default;
};

// Scores a finished hand into the game.
HandScore record_hand(const ScoringRules& rules, GameScore& game, TeamCounts tricks);

}  // namespace hokm
