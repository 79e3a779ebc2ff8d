#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "service/storage/storage.h"

namespace service {

// Where every player of one list stands: rank counted from 0 and score.
class Places {
public:
    Places() = default;
    explicit Places(const std::vector<LeagueStanding>& ordered);
    struct Place {
        int rank = -1;
        std::int64_t score = -1;
    };
    Place of(UserId user) const;

private:
    std::unordered_map<UserId, Place> places_;
};

// One section of a published list: its players in order, and whether their scores are published.
struct ListSection {
    const std::vector<LeagueStanding>* rows = nullptr;
    bool scores = true;
};

// The comma-separated text of a published list: the scores of the sections that have them, then
// name and level of every player, then the sections' sizes. At most `limit` players per section;
// commas in names are dropped (the list is split at commas).
std::string list_text(const std::vector<ListSection>& sections, std::size_t limit);

// The cup tables of one league kind: holders of gold, silver and bronze cups by how many they
// hold (the score), and the overall cups: by gold, then silver, then bronze cups, then who got
// a cup last, then the better cup in the league that ended last (`last_period`).
struct CupTables {
    std::array<std::vector<LeagueStanding>, 3> by_cup;
    std::vector<LeagueStanding> overall;
};
CupTables cup_tables(const std::vector<LeagueCup>& cups, std::int64_t last_period);

// Integers joined by commas.
std::string joined(const std::vector<std::int64_t>& values);

}  // namespace service
