#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "service/clock.h"
#include "service/config.h"
#include "service/leagues/league_calendar.h"
#include "service/leagues/league_lists.h"
#include "service/log.h"
#include "service/storage/storage.h"
#include "service/wire/https_server.h"

namespace service {

class Hub;
struct RequestContext;

// The daily, weekly and monthly leagues and the overall ranking. Every win of a person adds to
// the running leagues (the game's end writes it); every `rebuild_ms` the running lists are
// published as a new "RankC" snapshot, and when a period ends its places and cups are kept and
// the finished leagues and cup tables go out as a new "RankP" snapshot with the prize lists.
//
// "rank_1": res 0 with `index_rt`, `index_p`, `rank_score` (my rank and score in the running
//   daily, weekly, monthly league, my overall rank) and `r_t_next` (the daily league's end, the
//   days the weekly and monthly leagues have after today); res 2 while no lists are published.
// "rank_3": res 0 with `rank_score`, my places in the finished leagues and the cup tables; res 2.
// "get_award" (index 0 daily, 1 weekly, 2 monthly): res 0 with `award` paid for my place in the
//   finished league, at most once; 2 when it was paid before; 1 when that league holds no prize
//   for me (any more). The client's "rank" is not read.
// HTTPS: POST RankC<n> and RankP<n> give snapshot n (`data`, and for RankP the prize lists
//   `award_day`, `award_week`, `award_month`); res 2 for a snapshot no longer (or not yet) kept.
//
// Everything but the HTTPS routes runs under the service's lock; the routes read storage only.
class Leagues {
public:
    Leagues(Storage& storage, const LeagueSettings& settings, const Clock& clock, LogFn log);

    void install(Hub& hub);
    void add_routes(HttpsRoutes& routes);

    // Closes the periods that have ended and rebuilds the running lists when due.
    void catch_up(std::int64_t now_ms);
    // The 25 league values of a user's profile, comma-separated (ranks from 0, -1 none).
    std::string profile_ranks(UserId user) const;

    std::int64_t current_number() const { return current_.number; }
    std::int64_t previous_number() const { return previous_.number; }
    const LeagueCalendar& calendar() const { return calendar_; }

    // Sections of the published lists, in their order.
    enum Current { cur_day, cur_week, cur_month, cur_overall };
    enum Previous {
        prev_day, prev_week, prev_month,
        day_gold, day_silver, day_bronze, day_cups,
        week_gold, week_silver, week_bronze, week_cups,
        month_gold, month_silver, month_bronze, month_cups,
    };

private:
    struct Published {
        std::int64_t number = 0;
        std::string data;
    };
    struct CurrentState : Published {
        std::array<Places, 4> places;
    };
    struct PreviousState : Published {
        std::array<Places, 15> places;
        std::array<std::optional<std::int64_t>, 3> periods;  // the finished league of each kind
        std::array<std::vector<std::int64_t>, 3> prizes;
    };

    void rank_1(RequestContext& ctx);
    void rank_3(RequestContext& ctx);
    void get_award(RequestContext& ctx);
    RecordReply snapshot_reply(char kind, std::int64_t number);

    void close_ended(std::int64_t now_ms);
    void rebuild_current(std::int64_t now_ms);
    void publish_previous(std::int64_t now_ms);
    std::string rank_score_3(UserId user) const;

    Storage& storage_;
    const LeagueSettings& settings_;
    const Clock& clock_;
    LogFn log_;
    LeagueCalendar calendar_;
    std::array<std::vector<std::int64_t>, 3> prizes_;
    CurrentState current_;
    PreviousState previous_;
    std::int64_t next_rebuild_ms_ = 0;
    std::int64_t next_close_ms_ = 0;
    bool ready_ = false;  // lists are published and no period waits to be closed
};

}  // namespace service
