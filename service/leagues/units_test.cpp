// The leagues' calendar and list texts on their own.
#include <gtest/gtest.h>

#include "service/leagues/league_calendar.h"
#include "service/leagues/league_lists.h"

namespace service {
namespace {

constexpr std::int64_t kHour = 3'600'000, kDay = 24 * kHour;
// 2025-12-31 20:30 UTC, a Wednesday: midnight of 2026-01-01 at UTC+3:30.
constexpr std::int64_t kNewYearTehran = 1'767'213'000'000;

TEST(LeagueCalendar, DaysWeeksAndMonthsTurnAtTheOffsetsMidnight) {
    const LeagueCalendar tehran(210, 6);  // weeks from Saturday
    const LeaguePeriod day = tehran.at(LeagueKind::day, kNewYearTehran);
    EXPECT_EQ(day.start_ms, kNewYearTehran);
    EXPECT_EQ(day.end_ms, kNewYearTehran + kDay);
    EXPECT_EQ(tehran.at(LeagueKind::day, kNewYearTehran - 1).end_ms, kNewYearTehran);

    const LeaguePeriod january = tehran.at(LeagueKind::month, kNewYearTehran);
    EXPECT_EQ(january.start_ms, kNewYearTehran);
    EXPECT_EQ(january.end_ms, kNewYearTehran + 31 * kDay);
    const LeaguePeriod december = tehran.at(LeagueKind::month, kNewYearTehran - 1);
    EXPECT_EQ(december.index + 1, january.index);
    EXPECT_EQ(december.end_ms - december.start_ms, 31 * kDay);
    // February of 2028 has 29 days.
    const LeaguePeriod feb2028 = tehran.period(LeagueKind::month, 2028 * 12 + 1);
    EXPECT_EQ(feb2028.end_ms - feb2028.start_ms, 29 * kDay);

    // 2026-01-01 is a Thursday: the week began on Saturday 2025-12-27 and ends before 2026-01-03.
    const LeaguePeriod week = tehran.at(LeagueKind::week, kNewYearTehran);
    EXPECT_EQ(week.start_ms, kNewYearTehran - 5 * kDay);
    EXPECT_EQ(week.end_ms, kNewYearTehran + 2 * kDay);
    EXPECT_EQ(tehran.period(LeagueKind::week, week.index), week);
    EXPECT_EQ(tehran.days_after_today(LeagueKind::week, kNewYearTehran), 1);
    EXPECT_EQ(tehran.days_after_today(LeagueKind::week, week.end_ms - 1), 0);
    EXPECT_EQ(tehran.days_after_today(LeagueKind::month, kNewYearTehran + 5 * kHour), 30);

    const LeagueCalendar utc(0, 1);  // Mondays
    const LeaguePeriod utc_week = utc.at(LeagueKind::week, kNewYearTehran + 210 * 60'000);
    EXPECT_EQ(utc_week.start_ms, kNewYearTehran + 210 * 60'000 - 3 * kDay) << "Monday 2025-12-29 00:00 UTC";
    // Before the epoch too.
    EXPECT_EQ(utc.at(LeagueKind::day, -1).start_ms, -kDay);
    EXPECT_EQ(utc.at(LeagueKind::month, -1).start_ms, -31 * kDay);
}

LeagueStanding who(UserId id, std::string name, std::int64_t score, int level = 3) {
    return {id, std::move(name), level, score, 0};
}

TEST(LeagueLists, ScoresThenNamesAndLevelsThenSizesCutToTheLimit) {
    const std::vector<LeagueStanding> a{who(1, "Ava", 90), who(2, "Bahram", 40), who(3, "Cy,rus", 10)};
    const std::vector<LeagueStanding> b{who(4, "Dara", 7, 12)};
    const std::vector<LeagueStanding> none;
    EXPECT_EQ(list_text({{&a, true}, {&b, false}, {&none, true}}, 2), "90,40,Ava,3,Bahram,3,Dara,12,2,1,0");
    EXPECT_EQ(list_text({{&a, true}}, 200), "90,40,10,Ava,3,Bahram,3,Cyrus,3,3") << "a comma in a name would split it";
    EXPECT_EQ(list_text({{&none, true}, {&none, true}}, 200), "0,0");
}

TEST(LeagueLists, CupTablesCountCupsAndBreakTiesByTheNewestThenTheLastLeague) {
    auto cup = [](std::int64_t period, int c, UserId u, std::int64_t ms) {
        return LeagueCup{period, c, u, "u" + std::to_string(u), 2, ms};
    };
    // Periods 1 to 3; in period 3 user 1 won gold and user 2 silver, both at the same moment.
    const std::vector<LeagueCup> cups{cup(3, 1, 1, 300), cup(3, 2, 2, 300), cup(3, 3, 3, 300),
                                      cup(2, 1, 2, 200), cup(2, 2, 1, 200), cup(2, 3, 3, 200),
                                      cup(1, 1, 3, 100), cup(1, 2, 4, 100)};
    const CupTables t = cup_tables(cups, 3);
    ASSERT_EQ(t.by_cup[0].size(), 3u);
    EXPECT_EQ(t.by_cup[0][0].user, 1) << "one gold each: the newest first";
    EXPECT_EQ(t.by_cup[0][1].user, 2);
    EXPECT_EQ(t.by_cup[0][2].user, 3);
    EXPECT_EQ(t.by_cup[0][0].score, 1);
    ASSERT_EQ(t.by_cup[2].size(), 1u);
    EXPECT_EQ(t.by_cup[2][0].user, 3);
    EXPECT_EQ(t.by_cup[2][0].score, 2);
    // Overall: 1, 2 and 3 hold a gold each; 1 and 2 a silver each as well, got last at the same
    // moment, where 1's gold in the last league beats 2's silver; 3 has no silver; 4 no gold.
    ASSERT_EQ(t.overall.size(), 4u);
    EXPECT_EQ(t.overall[0].user, 1);
    EXPECT_EQ(t.overall[1].user, 2);
    EXPECT_EQ(t.overall[2].user, 3);
    EXPECT_EQ(t.overall[3].user, 4);
}

TEST(LeagueLists, PlacesCountFromZeroAndMissingIsMinusOne) {
    const Places p({who(7, "a", 30), who(9, "b", 20)});
    EXPECT_EQ(p.of(9).rank, 1);
    EXPECT_EQ(p.of(9).score, 20);
    EXPECT_EQ(p.of(8).rank, -1);
    EXPECT_EQ(p.of(8).score, -1);
}

}  // namespace
}  // namespace service
