#pragma once

#include <cstdint>

namespace service {

// The three leagues, in the order the protocol numbers them ("index" 0, 1, 2).
enum class LeagueKind : int { day = 0, week = 1, month = 2 };
inline constexpr LeagueKind kLeagueKinds[] = {LeagueKind::day, LeagueKind::week, LeagueKind::month};

// One league period: its running number (days, weeks or months since the epoch) and its span
// [start_ms, end_ms) in server time.
struct LeaguePeriod {
    std::int64_t index = 0;
    std::int64_t start_ms = 0;
    std::int64_t end_ms = 0;
    bool operator==(const LeaguePeriod&) const = default;
};

// Where days, weeks and months begin: midnight at a fixed offset from UTC, weeks starting on a
// given weekday (0 Sunday ... 6 Saturday), months of the Gregorian calendar.
class LeagueCalendar {
public:
    LeagueCalendar(int utc_offset_minutes, int week_start);

    LeaguePeriod at(LeagueKind kind, std::int64_t ms) const;
    LeaguePeriod period(LeagueKind kind, std::int64_t index) const;
    // Whole days of the period after the one `ms` falls on (0 on its last day).
    std::int64_t days_after_today(LeagueKind kind, std::int64_t ms) const;

private:
    std::int64_t local_day(std::int64_t ms) const;    // days since 1970-01-01 at the offset
    std::int64_t day_start(std::int64_t day) const;   // server ms of that day's midnight
    std::int64_t offset_ms_;
    std::int64_t first_week_day_;  // a day number that starts a week
};

}  // namespace service
