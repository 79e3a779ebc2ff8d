/*
 * Runs the daily, weekly and monthly leagues: closes ended periods, publishes numbered lists and
 * answers requests about places and prizes. `catch_up` drives it all, from the constructor, the
 * hub's ticker and the three request handlers. It fills `previous_` from the closed periods and
 * `current_` from the running ones, and the answers about places are read from these two. The
 * HTTPS routes read stored lists by number instead, using the numbers that `rank_1` hands out.
 */
#include "service/leagues/leagues.h"

#include <algorithm>
#include <exception>

#include "service/wire/hub.h"

namespace service {
namespace {

// Closing more periods than this after a long stop only costs time: the older ones are skipped.
constexpr std::int64_t kMaxPeriodsClosedAtOnce = 400;

int kind_number(LeagueKind k) { return static_cast<int>(k); }

// A player without a place gives "-1,-1" with the score and "-1" without it, so the count of
// numbers in an answer stays the same.
std::string rank_text(const Places::Place& p, bool with_score) {
    std::string out = std::to_string(p.rank);
    if (with_score) out += "," + std::to_string(p.rank < 0 ? -1 : p.score);
    return out;
}

std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& p : parts) {
        if (!out.empty()) out += ',';
        out += p;
    }
    return out;
}

// A JSON record as the client's HTTPS replies read it.
RecordReply record(net::OrderedJson fields, int status = 200) {
    return {status, net::dump_compact(fields)};
}

}  // namespace

Leagues::Leagues(Storage& storage, const LeagueSettings& settings, const Clock& clock, LogFn log)
    : storage_(storage),
      settings_(settings),
      clock_(clock),
      log_(std::move(log)),
      calendar_(settings.utc_offset_minutes, settings.week_start) {
    // A list that yields no value becomes an empty one, and `get_award` then refuses every place
    // in that league.
    prizes_ = {parse_prize_list(settings.prizes_day).value_or(std::vector<std::int64_t>{}),
               parse_prize_list(settings.prizes_week).value_or(std::vector<std::int64_t>{}),
               parse_prize_list(settings.prizes_month).value_or(std::vector<std::int64_t>{})};
    // The published numbers carry on from the stored snapshots, so a client's stored list stays
    // valid across restarts.
    if (auto c = storage_.latest_league_snapshot('C')) {
        current_.number = c->number;
        current_.data = c->data;
    }
    if (auto p = storage_.latest_league_snapshot('P')) {
        previous_.number = p->number;
        previous_.data = p->data;
    }
    // This comes last because it needs the prizes and the restored numbers and texts. The places
    // are not restored above; this call computes them.
    catch_up(clock_.now_ms());
}

// The callbacks hold `this`, so the object must stay alive as long as the hub can call them. The
// ticker lets periods close even when no player asks for anything.
void Leagues::install(Hub& hub) {
    hub.handle("rank_1", [this](RequestContext& ctx) { rank_1(ctx); });
    hub.handle("rank_3", [this](RequestContext& ctx) { rank_3(ctx); });
    hub.handle("get_award", [this](RequestContext& ctx) { get_award(ctx); });
    hub.add_ticker([this](std::int64_t now) { catch_up(now); });
}

void Leagues::add_routes(HttpsRoutes& routes) {
    routes.numbered.emplace_back("RankC", [this](std::int64_t n) { return snapshot_reply('C', n); });
    routes.numbered.emplace_back("RankP", [this](std::int64_t n) { return snapshot_reply('P', n); });
}

// Works from storage alone and leaves `current_` and `previous_` untouched, so an older number can
// be answered for as long as its list is stored.
RecordReply Leagues::snapshot_reply(char kind, std::int64_t number) {
    try {
        const auto s = storage_.league_snapshot(kind, number);
        // A number that is not stored is a normal answer, status 200 with res 2; only an exception
        // gives status 500.
        if (!s) return record({{"res", 2}, {"data", ""}});
        net::OrderedJson r{{"res", 0}, {"data", s->data}};
        // The prizes come from the stored list rather than from the settings, so they are the ones
        // published with it.
        if (kind == 'P') {
            r["award_day"] = s->award_day;
            r["award_week"] = s->award_week;
            r["award_month"] = s->award_month;
        }
        return record(std::move(r));
    } catch (const std::exception& e) {
        log_(std::string("league list ") + kind + std::to_string(number) + " failed: " + e.what());
        return record({{"res", 1}, {"data", "server error"}}, 500);
    }
}

// Brings both states up to `now_ms`, and does little when nothing is due. An exception from
// storage is logged here and not passed on; `ready_` then stays false and the handlers answer with
// a failure code until a later call succeeds.
void Leagues::catch_up(std::int64_t now_ms) {
    try {
        // Weeks and months end at a day's end, so the day's end is the next time anything closes.
        if (!ready_ || now_ms >= next_close_ms_) {
            ready_ = false;
            // Closing must come before publishing, which reads the places and cups of the closed
            // periods.
            close_ended(now_ms);
            publish_previous(now_ms);
            next_close_ms_ = calendar_.at(LeagueKind::day, now_ms).end_ms;
            // A new day has begun, so the running lists are rebuilt at once instead of waiting out
            // the rest of the interval.
            next_rebuild_ms_ = 0;
        }
        if (now_ms >= next_rebuild_ms_) {
            rebuild_current(now_ms);
            next_rebuild_ms_ = now_ms + settings_.rebuild_ms;
        }
        ready_ = true;
    } catch (const std::exception& e) {
        // With `ready_` false the next call repeats the closing step too. That can be repeated,
        // because closing resumes after the last period storage has as closed.
        ready_ = false;
        log_(std::string("leagues could not be brought up to date: ") + e.what());
    }
}

void Leagues::close_ended(std::int64_t now_ms) {
    for (LeagueKind k : kLeagueKinds) {
        const int kind = kind_number(k);
        // The period that holds `now_ms` is still running, so the one before it is the last that
        // has ended.
        const std::int64_t ended = calendar_.at(k, now_ms).index - 1;
        const auto closed = storage_.league_closed(kind);
        if (!closed) {
            // A new service: nothing before today counts.
            storage_.close_league(kind, ended, {}, now_ms);
            continue;
        }
        // Resumes after the last closed period, at most 400 back: closed 10 and ended 12 closes 11
        // and 12, while ended 1000 starts at 601. If the clock went back, the start lies beyond
        // `ended` and the loop does nothing.
        for (std::int64_t p = std::max(*closed + 1, ended - kMaxPeriodsClosedAtOnce + 1); p <= ended; ++p) {
            const LeaguePeriod period = calendar_.period(k, p);
            // Passes the period's own end instead of the current time, so closing late gives the
            // same time as closing promptly.
            storage_.close_league(kind, p, storage_.league_standings(period.start_ms, period.end_ms), period.end_ms);
        }
        if (*closed < ended - kMaxPeriodsClosedAtOnce) storage_.close_league(kind, ended, {}, now_ms);
    }
}

// Builds 15 lists: the final places of the three leagues, then four cup tables for each. The whole
// state is prepared in `next` and moved in at the end, so an exception on the way leaves
// `previous_` as it was.
void Leagues::publish_previous(std::int64_t now_ms) {
    PreviousState next;
    std::array<std::vector<LeagueStanding>, 15> lists;
    for (LeagueKind k : kLeagueKinds) {
        const int kind = kind_number(k);
        const auto i = static_cast<std::size_t>(kind);
        next.periods[i] = storage_.league_closed(kind);
        // If no period was closed, -1 is used for the lookups, while `periods` stays empty and
        // makes `get_award` refuse.
        const std::int64_t period = next.periods[i].value_or(-1);
        for (auto& place : storage_.league_places(kind, period)) lists[i].push_back(std::move(place.standing));
        CupTables cups = cup_tables(storage_.league_cups(kind), period);
        // The day's tables take 3 to 6, the week's 7 to 10 and the month's 11 to 14. The indices
        // used to read `places` must match this layout.
        const std::size_t first = 3 + i * 4;  // gold, silver, bronze, overall cups of this kind
        for (std::size_t c = 0; c < 3; ++c) lists[first + c] = std::move(cups.by_cup[c]);
        lists[first + 3] = std::move(cups.overall);
    }
    std::vector<ListSection> sections;
    for (std::size_t s = 0; s < lists.size(); ++s) {
        // The overall cup tables are published without scores, since their order rests on more
        // than the gold count they carry as score.
        sections.push_back({&lists[s], s != day_cups && s != week_cups && s != month_cups});
        // The places cover the full list, while the text stops at `list_size`, so a player below
        // the published part still learns their rank.
        next.places[s] = Places(lists[s]);
    }
    next.data = list_text(sections, settings_.list_size);
    next.prizes = prizes_;
    const LeagueSnapshot latest{'P', previous_.number, previous_.data, joined(prizes_[0]), joined(prizes_[1]),
                                joined(prizes_[2]), now_ms};
    const auto stored = previous_.number ? storage_.league_snapshot('P', previous_.number) : std::nullopt;
    // The number is kept only if the text and all three prize lists match what is stored. The
    // prizes are compared too because the settings may differ from those the stored list was
    // published with.
    if (stored && stored->data == next.data && stored->award_day == latest.award_day &&
        stored->award_week == latest.award_week && stored->award_month == latest.award_month) {
        next.number = previous_.number;
    } else {
        LeagueSnapshot s = latest;
        s.data = next.data;
        next.number = storage_.add_league_snapshot(s, settings_.snapshots_kept);
        log_("finished leagues published as list " + std::to_string(next.number));
    }
    previous_ = std::move(next);
}

// Recomputes the running periods and the overall standings from storage, then replaces `current_`
// in one step.
void Leagues::rebuild_current(std::int64_t now_ms) {
    CurrentState next;
    std::array<std::vector<LeagueStanding>, 4> lists;
    for (LeagueKind k : kLeagueKinds) {
        const LeaguePeriod p = calendar_.at(k, now_ms);
        lists[static_cast<std::size_t>(kind_number(k))] = storage_.league_standings(p.start_ms, p.end_ms);
    }
    lists[cur_overall] = storage_.overall_standings();
    std::vector<ListSection> sections;
    for (std::size_t s = 0; s < lists.size(); ++s) {
        sections.push_back({&lists[s], true});
        next.places[s] = Places(lists[s]);
    }
    next.data = list_text(sections, settings_.list_size);
    // Number 0 means that no list was published yet. Changes below the published part update the
    // places but leave the text, and so the number, as it is.
    if (current_.number != 0 && next.data == current_.data) {
        next.number = current_.number;
    } else {
        next.number = storage_.add_league_snapshot({'C', 0, next.data, {}, {}, {}, now_ms}, settings_.snapshots_kept);
    }
    current_ = std::move(next);
}

void Leagues::rank_1(RequestContext& ctx) {
    catch_up(ctx.now_ms);
    if (!ready_) return ctx.reply({{"part", "rank_1"}, {"res", 2}});
    const UserId me = ctx.session.user;
    // Seven numbers: rank and score for day, week and month, then the overall rank alone. First
    // today with 12, fourth this week with 40, no place this month and sixth overall gives
    // "0,12,3,40,-1,-1,5".
    const std::string rank_score = join({rank_text(current_.places[cur_day].of(me), true),
                                         rank_text(current_.places[cur_week].of(me), true),
                                         rank_text(current_.places[cur_month].of(me), true),
                                         rank_text(current_.places[cur_overall].of(me), false)});
    // The day's end is a time in milliseconds, but the week and month are given as whole days left
    // after today.
    const std::string next = join({std::to_string(calendar_.at(LeagueKind::day, ctx.now_ms).end_ms),
                                   std::to_string(calendar_.days_after_today(LeagueKind::week, ctx.now_ms)),
                                   std::to_string(calendar_.days_after_today(LeagueKind::month, ctx.now_ms))});
    ctx.reply({{"part", "rank_1"},
               {"res", 0},
               {"index_rt", current_.number},
               {"index_p", previous_.number},
               {"rank_score", rank_score},
               {"r_t_next", next}});
}

// Gives 27 numbers in a fixed order: rank and score in the three finished leagues (6), ranks in
// the twelve cup tables (12), then the counts of gold, silver and bronze cups per league (9).
std::string Leagues::rank_score_3(UserId me) const {
    const auto& p = previous_.places;
    std::vector<std::string> parts;
    for (int s : {prev_day, prev_week, prev_month}) parts.push_back(rank_text(p[static_cast<std::size_t>(s)].of(me), true));
    for (int s : {day_gold, day_silver, day_bronze, day_cups, week_gold, week_silver, week_bronze, week_cups, month_gold,
                  month_silver, month_bronze, month_cups})
        parts.push_back(rank_text(p[static_cast<std::size_t>(s)].of(me), false));
    for (int s : {day_gold, day_silver, day_bronze, week_gold, week_silver, week_bronze, month_gold, month_silver,
                  month_bronze}) {
        // The score in a cup table is the number of cups held; without a place the count is sent
        // as -1.
        const Places::Place place = p[static_cast<std::size_t>(s)].of(me);
        parts.push_back(std::to_string(place.rank < 0 ? -1 : place.score));
    }
    return join(parts);
}

void Leagues::rank_3(RequestContext& ctx) {
    catch_up(ctx.now_ms);
    if (!ready_) return ctx.reply({{"part", "rank_3"}, {"res", 2}});
    ctx.reply({{"part", "rank_3"}, {"res", 0}, {"rank_score", rank_score_3(ctx.session.user)}});
}

// Pays the prize for a place in the last closed period of one league. The answer is res 0 with the
// amount when paid, 1 when there is nothing to pay and 2 when it was already taken.
void Leagues::get_award(RequestContext& ctx) {
    catch_up(ctx.now_ms);
    auto answer = [&](int res, std::int64_t award) { ctx.reply({{"part", "get_award"}, {"res", res}, {"award", award}}); };
    int index = -1;
    net::field(ctx.request.body, "index", index);
    // The range check must come before `index` is used on the arrays of three below.
    if (!ready_ || index < 0 || index > 2) return answer(1, 0);
    const auto i = static_cast<std::size_t>(index);
    const auto period = previous_.periods[i];
    // The place is the service's own: what the client says it was is not asked.
    const Places::Place place = previous_.places[i].of(ctx.session.user);
    const auto& prizes = previous_.prizes[i];
    // The rank is tested for -1 before the cast, which would turn it into a huge index. With
    // prizes 100 and 50, ranks 0 and 1 are paid and rank 2 is refused; a prize of 0 is refused as
    // well.
    if (!period || place.rank < 0 || static_cast<std::size_t>(place.rank) >= prizes.size() ||
        prizes[static_cast<std::size_t>(place.rank)] <= 0)
        return answer(1, 0);
    const std::int64_t award = prizes[static_cast<std::size_t>(place.rank)];
    // The claim names league, period and user, and its outcome decides the answer, so asking again
    // for the same period is told apart from a first claim.
    const PrizeClaim c = storage_.claim_league_prize(index, *period, ctx.session.user, award, ctx.now_ms);
    switch (c.outcome) {
        case PrizeClaim::Outcome::paid:
            log_("user " + std::to_string(ctx.session.user) + " took the prize of league " + std::to_string(index) +
                 "/" + std::to_string(*period));
            return answer(0, award);
        case PrizeClaim::Outcome::already_paid: return answer(2, 0);
        case PrizeClaim::Outcome::unknown_user: return answer(1, 0);
    }
}

// Gives 25 numbers: finished leagues (6), running leagues (6), overall rank (1), overall cup ranks
// (3) and cup counts (9). It does not call `catch_up`, so it shows the state as last brought up to
// date.
std::string Leagues::profile_ranks(UserId me) const {
    const auto& c = current_.places;
    const auto& p = previous_.places;
    std::vector<std::string> parts;
    for (int s : {prev_day, prev_week, prev_month}) parts.push_back(rank_text(p[static_cast<std::size_t>(s)].of(me), true));
    for (int s : {cur_day, cur_week, cur_month}) parts.push_back(rank_text(c[static_cast<std::size_t>(s)].of(me), true));
    parts.push_back(rank_text(c[cur_overall].of(me), false));
    for (int s : {day_cups, week_cups, month_cups}) parts.push_back(rank_text(p[static_cast<std::size_t>(s)].of(me), false));
    for (int s : {day_gold, day_silver, day_bronze, week_gold, week_silver, week_bronze, month_gold, month_silver,
                  month_bronze}) {
        const Places::Place place = p[static_cast<std::size_t>(s)].of(me);
        // A player without such cups has the count 0 here, unlike the -1 in `rank_score_3`.
        parts.push_back(std::to_string(place.rank < 0 ? 0 : place.score));
    }
    return join(parts);
}

}  // namespace service
