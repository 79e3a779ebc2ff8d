/*
 * Turns the state of a game between hands into each team's chance of winning it. A table per rule
 * set is solved by repeated passes over the hand counts, with fixed odds for how one hand ends,
 * and is kept from the team 0 side. Valuing a hand scores its four possible endings, looks up the
 * chance after each and flips it for team 1.
 */
#include "hokm/bot_value.h"

#include <algorithm>
#include <array>

#include "hokm/seats.h"

namespace hokm::bot {

namespace {

// How hands go, from the hakem's side, as they went between the bots in the arena (400 000 hands
// of seven-hand games): the hakem's side took 58 % of them, 1.7 % by a kot; the defenders' side
// made a hakem kot in 0.9 %.
constexpr double kHakemWins = 0.563, kHakemKots = 0.017, kDefendersWin = 0.411, kDefendersKot = 0.009;

constexpr int kGoals = kMaxGoal;
// chance[h0][h1][hakem team] for one rule set; counts stay below the goal while a game runs.
using Table = std::array<std::array<std::array<double, 2>, kMaxGoal>, kMaxGoal>;

Table solve(const ScoringRules& rules) {
    Table v{};
    // Even odds are only a starting guess. Entries at or beyond the goal keep it, and lookups stop
    // before reaching them.
    for (auto& a : v)
        for (auto& b : a) b = {0.5, 0.5};
    const int g = rules.goal;
    struct Outcome {
        double p;
        bool hakem_wins;
        bool kot;
    };
    // The four shares must add up to 1, or the sums below would no longer be chances.
    const std::array<Outcome, 4> outcomes{{{kHakemWins, true, false},
                                           {kHakemKots, true, true},
                                           {kDefendersWin, false, false},
                                           {kDefendersKot, false, true}}};
    // Entries are overwritten in place, so a pass mixes old and new values; repeating it carries
    // the certain 1 or 0 of finished games back to earlier counts.
    for (int round = 0; round < 300; ++round) {
        for (int h0 = 0; h0 < g; ++h0)
            for (int h1 = 0; h1 < g; ++h1)
                for (int ht = 0; ht < 2; ++ht) {
                    double sum = 0;
                    for (const Outcome& o : outcomes) {
                        const int winner = o.hakem_wins ? ht : other_team(ht);
                        TeamCounts tricks{};
                        tricks[static_cast<std::size_t>(winner)] = kTricksToWinHand;
                        // Zero tricks for the loser marks a kot; three stands for any ordinary
                        // loss.
                        tricks[static_cast<std::size_t>(other_team(winner))] = o.kot ? 0 : 3;
                        const HandScore s = score_hand(rules, {h0, h1}, tricks, ht);
                        double after = 0;
                        if (s.game_over) {
                            after = s.winner == 0 ? 1.0 : 0.0;
                        } else {
                            const auto a = static_cast<std::size_t>(std::clamp(s.hands[0], 0, g - 1));
                            const auto b = static_cast<std::size_t>(std::clamp(s.hands[1], 0, g - 1));
                            after = v[a][b][static_cast<std::size_t>(team_of(s.next_hakem))];
                        }
                        sum += o.p * after;
                    }
                    v[static_cast<std::size_t>(h0)][static_cast<std::size_t>(h1)][static_cast<std::size_t>(ht)] = sum;
                }
    }
    return v;
}

// The first call solves every table; later ones only index. Bit 0 of the variant is koot_d6 and
// bit 1 is _6655, and the index at the end must match: goal 7 with only _6655 is 6 * 4 + 2 = 26.
const Table& table_for(const ScoringRules& rules) {
    // Every goal with every combination of the two variants, solved once.
    static const std::array<Table, kGoals * 4> tables = [] {
        std::array<Table, kGoals * 4> t{};
        for (int g = 1; g <= kGoals; ++g)
            for (int variant = 0; variant < 4; ++variant)
                t[static_cast<std::size_t>((g - 1) * 4 + variant)] = solve({g, (variant & 1) != 0, (variant & 2) != 0});
        return t;
    }();
    const int g = std::clamp(rules.goal, kMinGoal, kMaxGoal);
    return tables[static_cast<std::size_t>((g - 1) * 4 + (rules.koot_d6 ? 1 : 0) + (rules._6655 ? 2 : 0))];
}

}  // namespace

double game_chance(const ScoringRules& rules, TeamCounts hands, int hakem_team) {
    const Table& t = table_for(rules);
    const int g = std::clamp(rules.goal, kMinGoal, kMaxGoal);
    // A game already decided has no table entry. Team 0 is checked first, so it gets 1.0 should
    // both counts have reached the goal.
    if (hands[0] >= g || hands[1] >= g) return hands[0] >= g ? 1.0 : 0.0;
    return t[static_cast<std::size_t>(std::max(hands[0], 0))][static_cast<std::size_t>(std::max(hands[1], 0))]
            [static_cast<std::size_t>(hakem_team & 1)];
}

HandValues hand_values(const ScoringRules& rules, TeamCounts hands, int hakem, int team) {
    ScoringRules r = rules;
    // Clamped here too, so that score_hand ends the game at the same goal the table was solved
    // for.
    r.goal = std::clamp(r.goal, kMinGoal, kMaxGoal);
    const auto chance_after = [&](int winner, bool kot) {
        TeamCounts tricks{};
        tricks[static_cast<std::size_t>(winner)] = kTricksToWinHand;
        tricks[static_cast<std::size_t>(other_team(winner))] = kot ? 0 : 3;
        // With no hakem known, seat 0 stands in.
        const HandScore s = score_hand(r, hands, tricks, hakem < 0 ? 0 : hakem);
        const double p0 = s.game_over ? (s.winner == 0 ? 1.0 : 0.0) : game_chance(r, s.hands, team_of(s.next_hakem));
        // Chances are team 0's, and one side must win: 0.7 for team 0 is 0.3 for team 1.
        return team == 0 ? p0 : 1.0 - p0;
    };
    HandValues v;
    v.win = chance_after(team, false);
    v.win_kot = chance_after(team, true);
    v.lose = chance_after(other_team(team), false);
    v.lose_kot = chance_after(other_team(team), true);
    return v;
}

}  // namespace hokm::bot
