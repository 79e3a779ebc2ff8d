/*
 * Builds the ranked data behind the league lists: a lookup of places by user, the text of a
 * published list, and the cup tables counted from single cups. The order of a list is its ranking,
 * so `Places` takes ordered rows and `cup_tables` sorts its own. Equal input gives equal text,
 * which lets a caller compare texts to see whether a list changed.
 */
#include "service/leagues/league_lists.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace service {

// The rank is the position in the list, so players with equal scores still get different ranks. If
// a user appeared twice, `emplace` would keep the first, better place.
Places::Places(const std::vector<LeagueStanding>& ordered) {
    places_.reserve(ordered.size());
    for (std::size_t i = 0; i < ordered.size(); ++i)
        places_.emplace(ordered[i].user, Place{static_cast<int>(i), ordered[i].score});
}

// A user who is not in the list gets rank -1 and score -1.
Places::Place Places::of(UserId user) const {
    const auto it = places_.find(user);
    return it == places_.end() ? Place{} : it->second;
}

// With x (score 5, level 1) and y (score 3, level 2) in a scored section and z (level 4) in an
// unscored one, the text is "5,3,x,1,y,2,z,4,2,1".
std::string list_text(const std::vector<ListSection>& sections, std::size_t limit) {
    std::string out;
    auto add = [&out](const std::string& v) {
        if (!out.empty()) out += ',';
        out += v;
    };
    auto shown = [limit](const ListSection& s) { return s.rows ? std::min(s.rows->size(), limit) : std::size_t{0}; };
    for (const auto& s : sections) {
        if (!s.scores) continue;
        for (std::size_t i = 0; i < shown(s); ++i) add(std::to_string((*s.rows)[i].score));
    }
    for (const auto& s : sections) {
        for (std::size_t i = 0; i < shown(s); ++i) {
            std::string name = (*s.rows)[i].name;
            name.erase(std::remove(name.begin(), name.end(), ','), name.end());
            add(name);
            add(std::to_string((*s.rows)[i].level));
        }
    }
    // The sizes count the rows written, after the limit, because they are what tells a reader
    // where each section ends.
    for (const auto& s : sections) add(std::to_string(shown(s)));
    return out;
}

CupTables cup_tables(const std::vector<LeagueCup>& cups, std::int64_t last_period) {
    struct Holder {
        LeagueStanding who;
        std::array<std::int64_t, 3> count{};
        std::array<std::int64_t, 3> latest{};  // ms of the latest cup of each colour
        std::int64_t latest_any = 0;
        int last_league_cup = 4;  // the cup won in the league that ended last; 4 none
    };
    std::map<UserId, Holder> holders;
    for (const auto& c : cups) {
        // Cups are numbered 1 gold, 2 silver, 3 bronze; other values would index outside the three
        // counters.
        if (c.cup < 1 || c.cup > 3) continue;
        Holder& h = holders[c.user];
        h.who.user = c.user;
        h.who.name = c.name;
        h.who.level = c.level;
        const auto i = static_cast<std::size_t>(c.cup - 1);
        ++h.count[i];
        h.latest[i] = std::max(h.latest[i], c.awarded_ms);
        h.latest_any = std::max(h.latest_any, c.awarded_ms);
        // A smaller number is the better cup, so the minimum is kept, and the starting 4 sorts
        // players without a cup in that period last.
        if (c.period == last_period) h.last_league_cup = std::min(h.last_league_cup, c.cup);
    }
    CupTables t;
    for (std::size_t cup = 0; cup < 3; ++cup) {
        std::vector<const Holder*> list;
        for (const auto& [id, h] : holders)
            if (h.count[cup] > 0) list.push_back(&h);
        // Negated counts and times put more cups first, then the later cup. The user id settles
        // what is still equal, so the order never depends on the sort.
        std::sort(list.begin(), list.end(), [cup](const Holder* a, const Holder* b) {
            return std::tuple(-a->count[cup], -a->latest[cup], a->who.user) <
                   std::tuple(-b->count[cup], -b->latest[cup], b->who.user);
        });
        for (const Holder* h : list) {
            LeagueStanding s = h->who;
            s.score = h->count[cup];
            s.reached_ms = h->latest[cup];
            t.by_cup[cup].push_back(std::move(s));
        }
    }
    std::vector<const Holder*> all;
    for (const auto& [id, h] : holders) all.push_back(&h);
    std::sort(all.begin(), all.end(), [](const Holder* a, const Holder* b) {
        return std::tuple(-a->count[0], -a->count[1], -a->count[2], -a->latest_any, a->last_league_cup, a->who.user) <
               std::tuple(-b->count[0], -b->count[1], -b->count[2], -b->latest_any, b->last_league_cup, b->who.user);
    });
    for (const Holder* h : all) {
        LeagueStanding s = h->who;
        // The score is the gold count alone, so a holder of only silver or bronze cups has 0 here.
        s.score = h->count[0];
        s.reached_ms = h->latest_any;
        t.overall.push_back(std::move(s));
    }
    return t;
}

std::string joined(const std::vector<std::int64_t>& values) {
    std::string out;
    for (std::int64_t v : values) {
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

}  // namespace service
