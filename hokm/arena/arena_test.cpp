/*
 * Runs small matches to check the duplicate format, the printed table and the parsing of search
 * settings. A fixed seed and a fixed number of deals make the games repeatable. Equal policies
 * must split everything exactly, while normal must come out ahead of easy.
 */
#include "hokm/arena/arena.h"

#include <gtest/gtest.h>

namespace hokm::arena {
namespace {

MatchConfig small(Policy a, Policy b, std::vector<int> formats) {
    MatchConfig c;
    c.a = a;
    c.b = b;
    c.deals = 40;
    c.seed = 3;
    c.rules = quick_play_rules({});
    c.formats = std::move(formats);
    return c;
}

// Each deal gives each side one win out of two, a score of 0.5, so the rates are compared with
// exactly one half. The 80 games are 40 deals played twice.
TEST(Arena, ADealPlayedTwiceGivesEachSideTheOthersCards) {
    // The same policy on both sides: the second play of a deal is the first one over again with
    // the partnerships' names swapped (same cards, cuts and choices), so each wins exactly half.
    const MatchConfig c = small(Policy::normal, Policy::normal, {1, 3});
    const MatchResult r = run_match(c);
    ASSERT_EQ(r.formats.size(), 2u);
    for (const FormatResult& f : r.formats) {
        EXPECT_EQ(f.games, 80);
        EXPECT_DOUBLE_EQ(f.games_a.value, 0.5);
        EXPECT_DOUBLE_EQ(f.hands_a.value, 0.5);
        EXPECT_EQ(f.kots[0], f.kots[1]);
    }
    EXPECT_EQ(r.timing[0].moves, r.timing[1].moves);
    for (int d = 0; d < 5; ++d) {
        std::array<Timing, 2> t{};
        // winner and hands are indexed by team, not by policy, so they must stay the same when the
        // partnerships swap.
        const GameRecord first = play_game(c, 3, d, 0, t), second = play_game(c, 3, d, 1, t);
        EXPECT_EQ(first.winner, second.winner);
        EXPECT_EQ(first.hands, second.hands);
    }
}

TEST(Arena, TellsThePoliciesApartAndPrintsTheTable) {
    const MatchConfig c = small(Policy::normal, Policy::easy, {1});
    const MatchResult r = run_match(c);
    const FormatResult& f = r.formats.front();
    EXPECT_GT(f.games_a.value, 0.5);
    // Strict bounds also require that the deals did not all score alike, since equal scores give
    // an interval of zero width.
    EXPECT_LT(f.games_a.low, f.games_a.value);
    EXPECT_GT(f.games_a.high, f.games_a.value);
    const std::string table = report(c, r);
    EXPECT_NE(table.find("normal against easy: 40 deals"), std::string::npos) << table;
    EXPECT_NE(table.find("| one hand"), std::string::npos) << table;
    EXPECT_NE(table.find("time per move"), std::string::npos) << table;
    for (const char* name : {"today", "easy", "normal", "strong"}) EXPECT_EQ(policy_name(*policy_from_name(name)), std::string(name));
    EXPECT_FALSE(policy_from_name("best"));
}

TEST(Arena, ReadsSearchSettings) {
    bot::SearchSettings s;
    ASSERT_TRUE(read_search_settings("lead=48,recheck=0.5,follow=0,margin=0.03,prune=0.25,own=0,ending=3,last=4", s));
    EXPECT_EQ(s.ending_cards, 3);
    EXPECT_EQ(s.last_worlds, 4);
    EXPECT_EQ(s.lead_worlds, 48);
    EXPECT_DOUBLE_EQ(s.prune, 0.25);
    EXPECT_FALSE(s.own_habits);
    EXPECT_DOUBLE_EQ(s.recheck, 0.5);
    EXPECT_EQ(s.follow_worlds, 0);
    EXPECT_DOUBLE_EQ(s.margin, 0.03);
    EXPECT_EQ(s.void_worlds, bot::SearchSettings{}.void_worlds);  // the others as they were
    // Between them these cover a missing '=', an empty value, a fraction, a negative, a value out
    // of range, an unknown key, trailing text and an empty item. In "lead=8,,void=2" the first
    // item parses before the second fails, so the check below shows that the 8 was dropped.
    for (const char* bad : {"lead", "lead=", "lead=4.5", "lead=-1", "tries=0", "deals=3", "lead=3x", "lead=8,,void=2", "ending=14"}) {
        bot::SearchSettings t;
        EXPECT_FALSE(read_search_settings(bad, t)) << bad;
        EXPECT_EQ(t.lead_worlds, bot::SearchSettings{}.lead_worlds) << bad << ": left as it was";
    }
}

}  // namespace
}  // namespace hokm::arena
