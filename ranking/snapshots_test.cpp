// The service's leagues run on a manual clock across the ends of a day, a week and a month; what it
// publishes is read back by the client's own list readers, entry for entry.
#include <gtest/gtest.h>

#include "service/tests/temp_dir.h"

#include "ranking_lists.h"
#include "service/leagues/leagues.h"
#include "service/service.h"

namespace kestrelo::ranking {
namespace {

constexpr std::int64_t kHour = 3'600'000;
// Friday 2026-01-30 10:00 UTC. The month ends with Saturday the 31st, and so does a Sunday week.
constexpr std::int64_t kFriday = 1'769'767'200'000;

// Holds one service over a temporary folder. Members are destroyed in reverse order, so the
// service goes first and its data folder last; keep `dir` above `svc`.
struct Leagues {
    service::testing::TempDir dir;
    std::shared_ptr<service::ManualClock> clock = std::make_shared<service::ManualClock>(kFriday);
    std::unique_ptr<service::Service> svc;

    Leagues() {
        service::Config c;
        c.data_dir = dir.path();
        c.clock = clock;
        c.manual_io = true;
        c.log = [](std::string_view) {};
        // With no offset a day ends at midnight UTC, 14 hours after kFriday, and week_start 0
        // makes Sunday the first day of the week; the times in the test rest on both.
        c.leagues.utc_offset_minutes = 0;
        c.leagues.week_start = 0;
        c.leagues.prizes_day = "300,200,100";
        c.leagues.prizes_week = "900";
        c.leagues.prizes_month = "5000,2500";
        svc = std::make_unique<service::Service>(c);
    }
    service::UserId person(const std::string& name) { return svc->provision_user({.name = name}); }
    // Plays one whole game at a single instant. The minute added first gives each win its own
    // time, which decides ties such as Bo's and Cy's 40. A failed ASSERT_TRUE leaves only this
    // function, not the test.
    void win(service::UserId u, int level, std::int64_t score = 40) {
        clock->advance(60'000);
        const auto g = svc->storage().start_game({"t", 1, {u}, {}, 0, 0, clock->now_ms()});
        ASSERT_TRUE(svc->storage().finish_game(g.game_id, {{u, score, 0, level, true, 0, 0}}, "{}", clock->now_ms()));
    }
    // Setting the clock is not enough: the tick runs the service at the new time, where it can
    // close periods and publish.
    void until(std::int64_t ms) {
        clock->set(ms);
        svc->tick();
    }
    // Asks the leagues for a snapshot number, then reads that snapshot's text from storage; a kind
    // other than 'C' takes the previous number.
    std::string published(char kind) {
        const auto n = svc->with_leagues([&](service::Leagues& l) {
            return kind == 'C' ? l.current_number() : l.previous_number();
        });
        return svc->storage().league_snapshot(kind, n)->data;
    }
    service::LeagueSnapshot previous() {
        const auto n = svc->with_leagues([](service::Leagues& l) { return l.previous_number(); });
        return *svc->storage().league_snapshot('P', n);
    }
};

Entry e(const char* name, std::int64_t level, std::optional<std::int64_t> score) { return {name, level, score}; }

// Plays four games on Friday and three on Saturday, ending first a day alone, then a day, a week
// and a month at once.
TEST(RankingSnapshots, DayWeekAndMonthEndsReadBackExactlyWithCupsAndPrizes) {
    Leagues l;
    const auto ava = l.person("Ava"), bo = l.person("Bo"), cy = l.person("Cy");
    l.win(ava, 3);
    l.win(bo, 5);
    l.win(ava, 3);
    l.win(cy, 7);  // Cy reaches 40 after Bo
    l.until(kFriday + 14 * kHour + 1000);  // Saturday, 00:00:01

    const auto first = previous_list(l.published('P'));
    ASSERT_TRUE(first);
    // Ava's two wins add up to 40 + 40 = 80. Cy and Bo both have 40, and the later to reach it
    // stands first.
    EXPECT_EQ((*first)[0], (Section{e("Ava", 3, 80), e("Cy", 7, 40), e("Bo", 5, 40)})) << "Friday";
    // In the cup sections the last number counts cups, not points.
    EXPECT_EQ((*first)[3], (Section{e("Ava", 3, 1)})) << "daily gold";
    EXPECT_EQ((*first)[5], (Section{e("Bo", 5, 1)})) << "daily bronze";
    EXPECT_TRUE((*first)[1].empty()) << "no week has ended yet";

    l.win(bo, 5, 60);
    l.win(ava, 3);
    l.win(bo, 5, 60);
    l.until(l.clock->now_ms() + 30'000);
    const auto current = current_list(l.published('C'));
    ASSERT_TRUE(current);
    EXPECT_EQ((*current)[0], (Section{e("Bo", 5, 120), e("Ava", 3, 40)})) << "Saturday so far";
    // The week keeps Friday's points: Bo 40 + 120 = 160, Ava 80 + 40 = 120, Cy 40.
    EXPECT_EQ((*current)[1], (Section{e("Bo", 5, 160), e("Ava", 3, 120), e("Cy", 7, 40)})) << "the week";
    EXPECT_EQ((*current)[2], (*current)[1]) << "the month began before the week";
    EXPECT_EQ((*current)[3], (Section{e("Bo", 5, 160), e("Ava", 3, 120), e("Cy", 7, 40)})) << "overall score";

    l.until(kFriday + 38 * kHour + 1000);  // Sunday 2026-02-01, 00:00:01: day, week and month end
    const service::LeagueSnapshot snap = l.previous();
    EXPECT_EQ(prize_list(snap.award_day), (std::vector<std::int64_t>{300, 200, 100}));
    EXPECT_EQ(prize_list(snap.award_week), (std::vector<std::int64_t>{900}));
    EXPECT_EQ(prize_list(snap.award_month), (std::vector<std::int64_t>{5000, 2500}));
    const auto p = previous_list(snap.data);
    ASSERT_TRUE(p);
    // Fifteen sections: three score lists, then for day, week and month a gold, a silver and a
    // bronze list and a combined one without numbers. Friday's places were Ava, Cy, Bo and
    // Saturday's Bo, Ava with no third player, so Bo holds the only daily bronze.
    const PreviousList expected = {
        Section{e("Bo", 5, 120), e("Ava", 3, 40)},                       // Saturday
        Section{e("Bo", 5, 160), e("Ava", 3, 120), e("Cy", 7, 40)},      // the week
        Section{e("Bo", 5, 160), e("Ava", 3, 120), e("Cy", 7, 40)},      // January
        Section{e("Bo", 5, 1), e("Ava", 3, 1)},                          // daily gold: the newer first
        Section{e("Ava", 3, 1), e("Cy", 7, 1)},                          // daily silver
        Section{e("Bo", 5, 1)},                                          // daily bronze
        Section{e("Ava", 3, std::nullopt), e("Bo", 5, std::nullopt), e("Cy", 7, std::nullopt)},  // gold, then silver
        Section{e("Bo", 5, 1)}, Section{e("Ava", 3, 1)}, Section{e("Cy", 7, 1)},
        Section{e("Bo", 5, std::nullopt), e("Ava", 3, std::nullopt), e("Cy", 7, std::nullopt)},
        Section{e("Bo", 5, 1)}, Section{e("Ava", 3, 1)}, Section{e("Cy", 7, 1)},
        Section{e("Bo", 5, std::nullopt), e("Ava", 3, std::nullopt), e("Cy", 7, std::nullopt)},
    };
    for (std::size_t s = 0; s < expected.size(); ++s) EXPECT_EQ((*p)[s], expected[s]) << "section " << s + 1;
    const auto fresh = current_list(l.published('C'));
    ASSERT_TRUE(fresh);
    EXPECT_TRUE((*fresh)[0].empty() && (*fresh)[1].empty() && (*fresh)[2].empty()) << "new periods begin empty";
    // The overall list is not reset with the periods: all three players are still in it.
    EXPECT_EQ((*fresh)[3].size(), 3u);
}

}  // namespace
}  // namespace kestrelo::ranking
