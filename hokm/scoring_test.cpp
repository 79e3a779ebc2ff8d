/*
 * Pins down how hands and games are counted: a trick is added to a hand, a finished hand is added
 * to a game, and a running game record collects the results. The tally and score tests are tables
 * whose rows hold inputs next to expected outputs, so a rule is covered by adding a row. The
 * record tests instead feed several hands into one GameScore, where each call starts from the
 * score and hakem left by the call before it.
 */
#include "hokm/scoring.h"

#include <gtest/gtest.h>

#include <vector>

namespace hokm {
namespace {

// `team` took the trick, while `to` is the team the tally must name. They differ when the other
// side already had seven: at 2-7 a trick to team 0 still gives the hand to team 1, and `after`
// becomes 0-7.
struct TallyCase {
    TeamCounts before;
    int team;
    TrickTally::Kind kind;
    int to;
    TeamCounts after;
};

TEST(TallyTrick, SeventhTrickWinsTheHand) {
    using K = TrickTally::Kind;
    // Rows read before, team, kind, to, after. 6-5 with a trick to team 1 makes 6-6 and play goes
    // on; the next trick makes seven and ends the hand.
    const TallyCase cases[] = {
        {{3, 2}, 0, K::next_trick, 0, {4, 2}},
        {{6, 5}, 1, K::next_trick, 1, {6, 6}},
        {{6, 6}, 0, K::hand_won, 0, {7, 6}},
        {{0, 6}, 1, K::hand_won, 1, {0, 7}},
        // Play past seven only ends the game at thirteen.
        {{7, 3}, 0, K::next_trick, 0, {8, 3}},
        {{12, 0}, 0, K::game_won, 0, {13, 0}},
        // A snapshot that already shows seven on the other side: that side wins 7-0.
        {{2, 7}, 0, K::hand_won, 1, {0, 7}},
        {{7, 0}, 1, K::hand_won, 0, {7, 0}},
    };
    for (const auto& c : cases) {
        const TrickTally t = tally_trick(c.before, c.team);
        // All rows share one test body, so the counts and the team are printed to tell which row
        // failed.
        EXPECT_EQ(t.kind, c.kind) << c.before[0] << "-" << c.before[1] << " to " << c.team;
        EXPECT_EQ(t.team, c.to) << c.before[0] << "-" << c.before[1] << " to " << c.team;
        EXPECT_EQ(t.tricks, c.after) << c.before[0] << "-" << c.before[1] << " to " << c.team;
    }
}

// One finished hand: the score and hakem going in, then everything score_hand must report. The
// initialisers are positional, so a new field has to be added at the same place in every row.
struct ScoreCase {
    // Becomes part of the generated test name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    ScoringRules rules;
    // Hands won by each team before this one; `tricks` is the final count of the hand being
    // scored.
    TeamCounts hands;
    TeamCounts tricks;
    // A seat from 0 to 3, not a team. Seat 3 belongs to team 1, so 7-3 in tricks is a loss for
    // that hakem.
    int hakem;
    // expected
    int winner;
    // A shutout is a plain kot when the winners hold the hakem and a hakem kot when the losers do:
    // 7-0 with the hakem at seat 0 is the first, at seat 1 the second.
    Kot kot;
    // Hands after the increment and after any reset. With the goal at 7 and the six-six rule on,
    // 4-6 plus a kot by team 0 gives 6-6, which is stored as 5-5.
    TeamCounts after;
    // Set once the winner's count is at or past the goal. An overshoot is kept, not cut back: 0-6
    // plus a hakem kot is 0-9.
    bool game_over;
    // Both teams stand at goal - 1 and the rule is on, so both drop by one. With a goal of 2 that
    // turns 1-1 into 0-0.
    bool six_six;
    // The winners fall to 1 and the losers rise to goal - 1, so 6-3 becomes 1-6. The hakem passes
    // although his team won. A hakem kot from goal - 1 does not trigger this and ends the game.
    bool kot_dast_six;
    // Unchanged when the game is over, even if the hakem's team lost the last hand.
    int next_hakem;
};

// Both optional rules are off unless a row asks for them. The two flags have the same type, so
// swapping them would still compile.
constexpr ScoringRules goal(int g, bool koot_d6 = false, bool six = false) { return {g, koot_d6, six}; }

class ScoreHand : public testing::TestWithParam<ScoreCase> {};

TEST_P(ScoreHand, Scores) {
    const auto& t = GetParam();
    const HandScore s = score_hand(t.rules, t.hands, t.tricks, t.hakem);
    EXPECT_EQ(s.winner, t.winner);
    EXPECT_EQ(s.kot, t.kot);
    // The increment has no column because it follows from the kot: 1, 2 or 3. It is still 2 when a
    // reset hides it, as in 6-3 becoming 1-6.
    EXPECT_EQ(s.increment, t.kot == Kot::none ? 1 : t.kot == Kot::kot ? 2 : 3);
    EXPECT_EQ(s.hands, t.after);
    EXPECT_EQ(s.game_over, t.game_over);
    EXPECT_EQ(s.six_six, t.six_six);
    EXPECT_EQ(s.kot_dast_six, t.kot_dast_six);
    EXPECT_EQ(s.next_hakem, t.next_hakem);
}

// Team 0 holds the hakem at seats 0 and 2, team 1 at seats 1 and 3.
INSTANTIATE_TEST_SUITE_P(
    Branches, ScoreHand,
    testing::Values(
        // Ordinary hands: one point; the hakem passes only when his team loses.
        ScoreCase{"HakemTeamWins", goal(7), {2, 3}, {7, 4}, 0, 0, Kot::none, {3, 3}, false, false, false, 0},
        ScoreCase{"HakemTeamLoses", goal(7), {2, 3}, {5, 7}, 2, 1, Kot::none, {2, 4}, false, false, false, 3},
        ScoreCase{"HakemAtSeatThreePasses", goal(7), {0, 0}, {7, 3}, 3, 0, Kot::none, {1, 0}, false, false, false, 0},
        ScoreCase{"Kot", goal(7), {0, 0}, {7, 0}, 0, 0, Kot::kot, {2, 0}, false, false, false, 0},
        ScoreCase{"HakemKot", goal(7), {0, 0}, {0, 7}, 0, 1, Kot::hakem_kot, {0, 3}, false, false, false, 1},
        // Reaching the goal.
        ScoreCase{"ReachesGoal", goal(3), {2, 1}, {7, 3}, 1, 0, Kot::none, {3, 1}, true, false, false, 1},
        ScoreCase{"KotReachesGoal", goal(3), {1, 0}, {7, 0}, 0, 0, Kot::kot, {3, 0}, true, false, false, 0},
        ScoreCase{"HakemKotToGoalPlusTwo", goal(7, true, true), {0, 6}, {0, 7}, 0, 1, Kot::hakem_kot, {0, 9}, true, false, false, 0},
        ScoreCase{"HakemKotToGoalPlusOne", goal(7, true), {0, 5}, {0, 7}, 2, 1, Kot::hakem_kot, {0, 8}, true, false, false, 2},
        ScoreCase{"GoalOnePlain", goal(1, true, true), {0, 0}, {7, 6}, 0, 0, Kot::none, {1, 0}, true, false, false, 0},
        ScoreCase{"GoalOneKot", goal(1, true, true), {0, 0}, {7, 0}, 0, 0, Kot::kot, {2, 0}, true, false, false, 0},
        ScoreCase{"GoalOneHakemKot", goal(1, true), {0, 0}, {7, 0}, 1, 0, Kot::hakem_kot, {3, 0}, true, false, false, 1},
        // Six-six becomes five-five.
        ScoreCase{"SixSixOn", goal(7, false, true), {5, 6}, {7, 2}, 1, 0, Kot::none, {5, 5}, false, true, false, 2},
        ScoreCase{"SixSixOnHakemKeeps", goal(7, false, true), {6, 5}, {3, 7}, 1, 1, Kot::none, {5, 5}, false, true, false, 1},
        ScoreCase{"SixSixByKot", goal(7, false, true), {4, 6}, {7, 0}, 0, 0, Kot::kot, {5, 5}, false, true, false, 0},
        ScoreCase{"SixSixOff", goal(7), {5, 6}, {7, 2}, 1, 0, Kot::none, {6, 6}, false, false, false, 2},
        ScoreCase{"OneOneInGoalTwo", goal(2, false, true), {0, 1}, {7, 1}, 0, 0, Kot::none, {0, 0}, false, true, false, 0},
        // Kot dast six: a plain kot from goal - 1.
        ScoreCase{"KotDastSixOn", goal(7, true), {6, 3}, {7, 0}, 0, 0, Kot::kot, {1, 6}, false, false, true, 1},
        ScoreCase{"KotDastSixOff", goal(7), {6, 3}, {7, 0}, 0, 0, Kot::kot, {8, 3}, true, false, false, 0},
        ScoreCase{"KotDastSixWithSixSix", goal(7, true, true), {3, 6}, {0, 7}, 3, 1, Kot::kot, {6, 1}, false, false, true, 0},
        ScoreCase{"KotDastSixGoalTwo", goal(2, true), {1, 0}, {7, 0}, 2, 0, Kot::kot, {1, 1}, false, false, true, 3},
        ScoreCase{"KotDastSixGoalTwoSixSix", goal(2, true, true), {1, 0}, {7, 0}, 2, 0, Kot::kot, {0, 0}, false, true, true, 3},
        // Counts already past the goal still end the game.
        ScoreCase{"PastGoal", goal(3), {5, 0}, {7, 1}, 0, 0, Kot::none, {6, 0}, true, false, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScoringRules, FromTheTableRules) {
    hokm_Rules_Info r;
    r.dast_count = 5;
    r.koot_d6 = true;
    r._6655 = true;
    const ScoringRules s = scoring_rules(r);
    EXPECT_EQ(s.goal, 5);
    EXPECT_TRUE(s.koot_d6);
    EXPECT_TRUE(s._6655);
    // A count of zero is raised to a goal of 1; with a goal of 0 the opening 0-0 would already
    // meet it.
    r.dast_count = 0;
    EXPECT_EQ(scoring_rules(r).goal, 1);
}

TEST(RecordHand, AGameToItsEnd) {
    const ScoringRules rules = goal(3, true, false);
    GameScore g;
    g.hakem = 1;
    record_hand(rules, g, {7, 4});  // team 1 held the hakem and lost: he passes to seat 2
    // The fields are hands, plain kots, hakem kots, hakem and winner. A winner of -1 means the
    // game is still running.
    EXPECT_EQ(g, (GameScore{{1, 0}, {0, 0}, {0, 0}, 2, -1}));
    EXPECT_FALSE(g.over());
    // A hakem kot against team 0 takes team 1 from 0 to 3, the goal; the hakem stays for the record.
    const HandScore s = record_hand(rules, g, {0, 7});
    EXPECT_TRUE(s.game_over);
    EXPECT_EQ(g, (GameScore{{1, 3}, {0, 0}, {0, 1}, 2, 1}));
    EXPECT_TRUE(g.over());
}

TEST(RecordHand, CountsKotsPerTeamAndPassesTheHakem) {
    const ScoringRules rules = goal(7, true, true);
    GameScore g;  // hakem at seat 0
    record_hand(rules, g, {7, 0});  // kot by team 0: 2-0
    record_hand(rules, g, {7, 0});  // 4-0
    record_hand(rules, g, {3, 7});  // team 1 wins: 4-1, hakem to seat 1
    // Read before the next hand because the hakem's seat decides what the coming 7-0 counts as:
    // with seat 1 as hakem it is worth three, not two.
    EXPECT_EQ(g.hakem, 1);
    record_hand(rules, g, {7, 0});  // hakem kot by team 0: 7-1
    // The two kinds of kot are counted apart: two plain and one hakem kot for team 0. The hands
    // add up as 2 + 2 + 3 = 7, which reaches the goal, so seat 1 stays on record as hakem.
    EXPECT_EQ(g, (GameScore{{7, 1}, {2, 0}, {1, 0}, 1, 0}));
}

}  // namespace
}  // namespace hokm
