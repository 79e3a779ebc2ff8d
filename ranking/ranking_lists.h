#pragma once

// The texts of the league lists and of a player's places, read into numbers: plain C++, no Qt.
// Every reader checks lengths and counts before it takes anything, and answers nullopt for a text
// that does not hold what it must (a short list, counts that do not add up, a non-number).
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrelo::ranking {

// Exactly `count` comma-separated whole numbers (a leading minus allowed).
std::optional<std::vector<std::int64_t>> int_list(std::string_view text, std::size_t count);

// Any number of comma-separated whole numbers of at least 0; the empty text is the empty list.
std::optional<std::vector<std::int64_t>> prize_list(std::string_view text);

// One player of a published list.
struct Entry {
    std::string name;
    std::int64_t level = 0;
    std::optional<std::int64_t> score;  // absent in sections without scores
    bool operator==(const Entry&) const = default;
};
using Section = std::vector<Entry>;

// The running leagues: daily, weekly, monthly, overall. The text holds the S scores of the four
// sections in order, then 2S name and level entries, then the four section sizes.
using CurrentList = std::array<Section, 4>;
std::optional<CurrentList> current_list(std::string_view data);

// The finished leagues and the cups: 15 sections (1-3 the daily, weekly, monthly league; 4-6 the
// daily gold, silver, bronze cups; 7 the daily overall cups; 8-11 and 12-15 the same for weeks and
// months). Sections 7, 11 and 15 carry no scores.
inline constexpr std::size_t kPreviousSections = 15;
constexpr bool previous_has_scores(std::size_t section) { return section != 6 && section != 10 && section != 14; }
using PreviousList = std::array<Section, kPreviousSections>;
std::optional<PreviousList> previous_list(std::string_view data);

// How the panels show places: ranks arrive counted from 0 with -1 for none and show counted from
// 1 (so none shows as 0); a score or count of -1 shows as 0.
constexpr std::int64_t shown_rank(std::int64_t rank) { return rank + 1; }
constexpr std::int64_t shown_score(std::int64_t score) { return score == -1 ? 0 : score; }

// The 7 values of "rank_1", the 27 of "rank_3" and the 25 of a profile, corrected as shown.
inline constexpr std::size_t kCurrentRanks = 7, kPreviousRanks = 27, kProfileRanks = 25, kProfileMain = 6;
std::optional<std::vector<std::int64_t>> current_ranks(std::string_view text);
std::optional<std::vector<std::int64_t>> previous_ranks(std::string_view text);
std::optional<std::vector<std::int64_t>> profile_ranks(std::string_view text);

// "r_t_next": the daily league's end (server ms) and the days the weekly and monthly leagues have
// after today.
struct NextEnds {
    std::int64_t day_ms = 0;
    std::int64_t week_days = 0;
    std::int64_t month_days = 0;
};
std::optional<NextEnds> next_ends(std::string_view text);

}  // namespace kestrelo::ranking
