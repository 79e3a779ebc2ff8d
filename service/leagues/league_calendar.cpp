/*
 * Turns a server time into the day, week or month that holds it, and a period number back into its
 * start and end. `at` shifts the time to a local day, works out the period number from that day
 * and leaves the span to `period`. Both thus share one numbering, and a period's end is exactly
 * the next one's start.
 */
#include "service/leagues/league_calendar.h"

namespace service {
namespace {

constexpr std::int64_t kDayMs = 86'400'000;

// Rounds down where C++ division rounds toward zero, so times before 1970 land in the right
// period: floor_div(-1, 7) is -1, not 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, which puts a leap day last. 1970-01-01 becomes year 1969 with
    // era 4 and doe 135080, and 584388 + 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civil_from_days(std::int64_t z, std::int64_t& y, int& m) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

// A week_start of 6 gives first_week_day_ 2, and 1970-01-03 was a Saturday. Adding 7 before the
// second remainder keeps it in 0..6 when week_start is below 4.
LeagueCalendar::LeagueCalendar(int utc_offset_minutes, int week_start)
    : offset_ms_(static_cast<std::int64_t>(utc_offset_minutes) * 60'000),
      // 1970-01-01 was a Thursday (weekday 4).
      first_week_day_(((week_start - 4) % 7 + 7) % 7) {}

std::int64_t LeagueCalendar::local_day(std::int64_t ms) const { return floor_div(ms + offset_ms_, kDayMs); }

std::int64_t LeagueCalendar::day_start(std::int64_t day) const { return day * kDayMs - offset_ms_; }

LeaguePeriod LeagueCalendar::period(LeagueKind kind, std::int64_t index) const {
    switch (kind) {
        case LeagueKind::day: return {index, day_start(index), day_start(index + 1)};
        case LeagueKind::week: {
            const std::int64_t first = index * 7 + first_week_day_;
            return {index, day_start(first), day_start(first + 7)};
        }
        case LeagueKind::month: {
            // Months are numbered year * 12 + month - 1, so January 1970 is 23640.
            const std::int64_t y = floor_div(index, 12);
            const int m = static_cast<int>(index - y * 12) + 1;
            const std::int64_t first = days_from_civil(y, m, 1);
            const std::int64_t next = m == 12 ? days_from_civil(y + 1, 1, 1) : days_from_civil(y, m + 1, 1);
            return {index, day_start(first), day_start(next)};
        }
    }
    return {};
}

LeaguePeriod LeagueCalendar::at(LeagueKind kind, std::int64_t ms) const {
    const std::int64_t day = local_day(ms);
    switch (kind) {
        case LeagueKind::day: return period(kind, day);
        case LeagueKind::week: return period(kind, floor_div(day - first_week_day_, 7));
        case LeagueKind::month: {
            std::int64_t y = 0;
            int m = 1;
            civil_from_days(day, y, m);
            return period(kind, y * 12 + (m - 1));
        }
    }
    return {};
}

std::int64_t LeagueCalendar::days_after_today(LeagueKind kind, std::int64_t ms) const {
    const LeaguePeriod p = at(kind, ms);
    // end_ms already belongs to the next period, so the last day is taken from the millisecond
    // before it.
    return local_day(p.end_ms - 1) - local_day(ms);
}

}  // namespace service
