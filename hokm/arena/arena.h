#pragma once

// Duplicate matches between two bot policies: every seeded deal is played twice with the
// partnerships swapped, so the luck of the cards falls to both sides alike and what is left is the
// difference in play.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hokm/bot_policy.h"
#include "hokm/bot_search.h"
#include "hokm/rules_info.h"

namespace hokm::arena {

// The three strengths and the first policy the bots played.
enum class Policy { today, easy, normal, strong };
const char* policy_name(Policy p);
std::optional<Policy> policy_from_name(std::string_view name);

struct MatchConfig {
    Policy a = Policy::strong;
    Policy b = Policy::today;
    int deals = 1000;
    std::uint64_t seed = 1;
    hokm_Rules_Info rules;  // the goal is the format's
    std::vector<int> formats{1, 7};  // hands to win a game
    bot::SearchSettings search;      // how the strong bots search (the service's by default)
};

// Reads search settings as "key=value,..." over `into` (keys: first, early, lead, void, follow,
// recheck, tries, margin, as in bot::SearchSettings); false on an unknown key or a bad value.
bool read_search_settings(std::string_view text, bot::SearchSettings& into);

// One side's share of an estimate, with its 95 % confidence interval.
struct Rate {
    double value = 0, low = 0, high = 0;
};

struct FormatResult {
    int goal = 1;
    int games = 0;
    int hands = 0;
    Rate games_a;             // share of games policy a won
    Rate hands_a;             // share of hands policy a won
    TeamCounts kots{};        // kots made by a, by b (hakem kots included)
    TeamCounts hakem_kots{};  // of which hakem kots
};

struct Timing {
    std::int64_t moves = 0;  // cuts, trump choices and cards
    double seconds = 0;      // in the policy's decisions
    double micros_per_move() const { return moves ? seconds * 1e6 / static_cast<double>(moves) : 0; }
};

struct MatchResult {
    std::vector<FormatResult> formats;
    std::array<Timing, 2> timing;  // a, b
    double seconds = 0;            // the whole match
};

// One game, partnership `a_team` (0: positions 0 and 2) played by policy a.
struct GameRecord {
    int winner = -1;  // team
    TeamCounts hands{};
    TeamCounts hands_won{};  // hands each team took
    TeamCounts kots{}, hakem_kots{};
};
GameRecord play_game(const MatchConfig& config, int goal, int deal, int a_team, std::array<Timing, 2>& timing);

MatchResult run_match(const MatchConfig& config);

// The table the arena prints.
std::string report(const MatchConfig& config, const MatchResult& result);

}  // namespace hokm::arena
