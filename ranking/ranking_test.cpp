// The ranking panel against a scripted game server and scripted lists over HTTPS, in virtual time.
#include <gtest/gtest.h>

#include "accounts/connected_fixture.h"
#include "core/message_box.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "ranking/ranking_panels.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// Sections of a current list from (name, score) players; levels are 5.
std::string current_data(const std::vector<std::vector<std::pair<std::string, int>>>& sections) {
    // Scores and pairs end in a comma and sizes do not, so the three strings join into one list.
    // The caller must pass four sections, empty ones included, or current_list() refuses the text.
    std::string scores, pairs, sizes;
    for (const auto& s : sections) {
        for (const auto& [name, score] : s) {
            scores += std::to_string(score) + ",";
            pairs += name + ",5,";
        }
        sizes += (sizes.empty() ? "" : ",") + std::to_string(s.size());
    }
    return scores + pairs + sizes;
}

// A finished-leagues list with `daily` in section 1 and one daily gold cup holder.
std::string previous_data(const std::vector<std::pair<std::string, int>>& daily) {
    // The cup holder's score of 1 goes after the daily scores because its section, the fourth,
    // comes later. The holder is the first daily player, or "Nobody" when there is none, so the
    // sizes add up in both cases.
    std::string scores, pairs;
    for (const auto& [name, score] : daily) {
        scores += std::to_string(score) + ",";
        pairs += name + ",5,";
    }
    scores += "1,";
    pairs += daily.empty() ? "Nobody,1," : daily[0].first + ",5,";
    std::string sizes;
    for (int s = 0; s < 15; ++s) sizes += (s ? "," : "") + std::to_string(s == 0 ? daily.size() : s == 3 ? 1 : 0);
    return scores + pairs + sizes;
}

// Two given values and 25 times -1 make the 27 that previous_ranks() demands. The rank is counted
// from 0, as the service sends it.
std::string ranks_27(int daily_rank, int daily_score) {
    std::string out = std::to_string(daily_rank) + "," + std::to_string(daily_score);
    for (int i = 2; i < 27; ++i) out += ",-1";
    return out;
}

// A connected guest with the ranking installed. Lists are scripted on the server under "RankC" or
// "RankP" and their number, while answers to requests go back with the request's `cc`. The members
// depend on their order: `r` refers into `p`, and `p` needs the scene of the base class.
struct RankingSession : ConnectedGuest {
    RankingPanels& p = *install_ranking(*f.scene);
    Ranking& r = p.ranking;

    // English is fixed because tests compare texts such as "3 days".
    RankingSession() : ConnectedGuest(App_Language::English) {}

    void script_current(int index, const std::string& data) {
        // The data goes into the JSON unescaped, so names must not contain quotes or backslashes.
        server.script("RankC" + std::to_string(index), {R"({"res":0,"data":")" + data + "\"}"});
    }
    void script_previous(int index, const std::string& data, const std::string& day = "300,200,100") {
        // The daily prizes default to 300, 200 and 100 for places 1 to 3; the weekly and monthly
        // ones are empty texts, which prize_list() reads as no prizes.
        server.script("RankP" + std::to_string(index),
                      {R"({"res":0,"data":")" + data + R"(","award_day":")" + day + R"(","award_week":"","award_month":""})"});
    }
    // Answers the last rank_1 sent with the given numbers; the daily league ends `ends_in` ms from now.
    std::int64_t answer_rank_1(int index_rt, int index_p, std::int64_t ends_in = 3 * 3'600'000,
                               const std::string& rank_score = "11,228,8,1012,-1,-1,36", int week = 3, int month = 17,
                               std::int64_t cc = -1) {
        // Reading sent() takes the messages out, so a test that has already fetched the request
        // must pass its `cc` itself.
        if (cc < 0) {
            const net::Json req = last(sent(), "rank_1");
            EXPECT_FALSE(req.empty()) << "no rank_1 was sent";
            cc = req.value("cc", -1);
        }
        // The end is an absolute time on the core's clock, as "r_t_next" carries it, with the days
        // for week and month after it.
        const std::int64_t end = core().time_get() + ends_in;
        answer(cc, R"("part":"rank_1","res":0,"index_rt":)" + std::to_string(index_rt) + R"(,"index_p":)" +
                       std::to_string(index_p) + R"(,"rank_score":")" + rank_score + R"(","r_t_next":")" +
                       std::to_string(end) + "," + std::to_string(week) + "," + std::to_string(month) + "\"");
        return end;
    }
    // An answered request is not enough: the spinner must be gone too, which tells a finished
    // opening from one still waiting.
    bool downloaded(const std::string& path) { return answered(path) && !spinner(); }
    // Opened by the user on Current League with the list `index_rt`.
    void open(int index_rt = 5, int index_p = 2) {
        // Scripted before the call so that the list is there when the answer to rank_1 starts the
        // download. The sections differ in length, 4, 1, 0 and 2 players, so that a mixed-up tab
        // shows.
        script_current(index_rt, current_data({{{"Shirin", 900}, {"Kaveh", 700}, {"Mina", 650}, {"Babak", 600}},
                                               {{"Kaveh", 1200}}, {}, {{"Omid", 9000}, {"Shirin", 8000}}}));
        core().ranking_call();
        EXPECT_TRUE(spinner());
        answer_rank_1(index_rt, index_p);
        EXPECT_TRUE(downloaded("RankC" + std::to_string(index_rt)));
    }
    // The countdown's text, in seconds left.
    int countdown_seconds() const {
        const QStringList parts = r.timer()->text().split(':');
        // A text such as "3 days" or an empty one has no two colons and gives -1, which no running
        // countdown can equal.
        if (parts.size() != 3) return -1;
        return parts[0].toInt() * 3600 + parts[1].toInt() * 60 + parts[2].toInt();
    }
    // Whole seconds, cut off, so a comparison with the panel's text needs a tolerance of one.
    int seconds_left() { return static_cast<int>((r.day_time - core().time_get()) / 1000); }
    // Rows that are not in use stay in the lists but inactive, so they are skipped. The top rows
    // come before the others, which gives the names in league order.
    std::vector<QString> names() const {
        std::vector<QString> out;
        for (auto* row : r.top_rows())
            if (row->active()) out.push_back(row->name()->text());
        for (auto* row : r.other_rows())
            if (row->active()) out.push_back(row->name()->text());
        return out;
    }
};

// The default "rank_score" is 11,228,8,1012,-1,-1,36. The panel must show rank 11 as 12 and the
// overall 36 as 37, with the score 228 unchanged.
TEST(Ranking, OpeningShowsTheDailyCurrentLeagueWithMyPlaceAndTheCountdown) {
    RankingSession s;
    s.open();
    EXPECT_TRUE(s.r.shown());
    EXPECT_EQ(s.r.tab_1, 1);
    EXPECT_EQ(s.r.tab_2, 0);
    EXPECT_FALSE(s.r.current_league()->interactable()) << "the chosen tab takes no touch";
    EXPECT_TRUE(s.r.previous_league()->interactable());
    EXPECT_EQ(s.names(), (std::vector<QString>{"Shirin", "Kaveh", "Mina", "Babak"}));
    EXPECT_EQ(s.r.top_rows()[0]->image()->source(), s.core().spr_cup_1);
    EXPECT_EQ(s.r.top_rows()[1]->score()->text(), "700");
    // The three top rows hold places 1 to 3, so the first of the other rows is place 4, Babak.
    EXPECT_EQ(s.r.other_rows()[0]->rank()->text(), "4");
    EXPECT_EQ(s.r.my_rank()->text(), "12") << "ranks come counted from 0";
    EXPECT_EQ(s.r.my_score()->text(), "228");
    EXPECT_NEAR(s.countdown_seconds(), s.seconds_left(), 1) << s.r.timer()->text().toStdString();
    // The league ends 3 hours after the answer; 30 s leave room for the virtual time the download
    // takes.
    EXPECT_GT(s.countdown_seconds(), 3 * 3600 - 30);
    const int before = s.countdown_seconds();
    s.f.loop.run_for(5);  // (the scripted server answers no keep-alive: not much longer)
    EXPECT_NEAR(s.countdown_seconds(), before - 5, 1);
    EXPECT_EQ(s.r.timer()->text().size(), 8) << "hours, minutes and seconds of two digits each";

    // Weekly: days left; Overall: my overall rank and my own score; the countdown stops.
    s.r.period_tab(1);
    EXPECT_EQ(s.r.timer()->text(), "3 days");
    EXPECT_EQ(s.names(), (std::vector<QString>{"Kaveh"}));
    EXPECT_FALSE(s.r.top_rows()[1]->active()) << "fewer than three players hide the other top rows";
    s.r.period_tab(2);
    EXPECT_TRUE(s.names().empty());
    s.r.main_tab(2);
    EXPECT_FALSE(s.r.periods()->active());
    EXPECT_EQ(s.r.my_rank()->text(), "37");
    // The last of the seven values is a rank without a score, so this number cannot come from
    // "rank_score".
    EXPECT_EQ(s.r.my_score()->text(), "640");
    EXPECT_FALSE(s.r.countdown_running());
    EXPECT_TRUE(s.r.timer()->text().isEmpty());
}

// The same number of days goes to the week and the month. With 0 days left the weekly tab counts
// down to the daily end two hours away, which a moment later reads "01:59:" and some seconds.
TEST(Ranking, DaysLeftReadDayOrDaysAndZeroRunsTheCountdown) {
    struct Case {
        int days;
        QString shown;
    };
    for (const Case& c : {Case{1, "1 day"}, Case{2, "2 days"}, Case{0, "01:59:"}}) {
        // A new session for each case, so no list or timer of the case before plays a part.
        RankingSession s;
        // A list without players is valid, so the panel opens and the timer can be read.
        s.script_current(5, "0,0,0,0");
        s.core().ranking_call();
        s.answer_rank_1(5, 2, 2 * 3'600'000, "-1,-1,-1,-1,-1,-1,-1", c.days, c.days);
        ASSERT_TRUE(s.downloaded("RankC5"));
        s.r.period_tab(1);
        EXPECT_TRUE(s.r.timer()->text().startsWith(c.shown)) << c.days << ": " << s.r.timer()->text().toStdString();
        EXPECT_EQ(s.r.my_rank()->text(), "0") << "no rank shows as 0";
    }
}

// The running list's number moves from 5 to 6 and the finished one's from 2 to 3. It is the
// finished number that ends the asking: while it stays 2, the panel keeps trying.
TEST(Ranking, AtTheDaysEndItAsksEveryFiveSecondsWhileOpenThenShowsTheFinishedLeague) {
    RankingSession s;
    s.script_current(5, current_data({{{"Shirin", 900}}, {}, {}, {}}));
    s.core().ranking_call();
    s.answer_rank_1(5, 2, 2500);
    ASSERT_TRUE(s.downloaded("RankC5"));
    // Empties the record, so that the count below covers just the requests made at the day's end.
    s.sent();
    s.f.loop.run_for(3);
    EXPECT_TRUE(s.r.call_ranking_in_timer);
    const auto at_end = s.sent();
    EXPECT_EQ(RankingSession::count(at_end, "rank_1"), 1) << "once at the end";

    // The finished league is not out yet: the same number again, so it asks again in 5 s, not at once.
    s.answer_rank_1(6, 2, 3'600'000, "-1,-1,-1,-1,-1,-1,-1", 3, 17, RankingSession::last(at_end, "rank_1").value("cc", -1));
    EXPECT_EQ(RankingSession::count(s.sent(), "rank_1"), 0);
    // 4.5 s and then 1 s more put the next request between them, which pins the wait to about 5 s.
    s.f.loop.run_for(4.5);
    EXPECT_EQ(RankingSession::count(s.sent(), "rank_1"), 0);
    s.f.loop.run_for(1);
    const auto again = s.sent();
    EXPECT_EQ(RankingSession::count(again, "rank_1"), 1);
    EXPECT_TRUE(s.r.shown());

    // Published now: the new lists come and the finished league opens.
    s.script_current(6, current_data({{}, {}, {}, {}}));
    // Both lists must be scripted before the answer, which sets off the fetch of the running list
    // and then the move to the finished league.
    s.script_previous(3, previous_data({{"Shirin", 900}, {"Guest 7", 300}}));
    // The request was already taken into `again`, so its `cc` is passed on; without it the helper
    // would look for a rank_1 that is no longer there.
    s.answer_rank_1(6, 3, 24 * 3'600'000, "-1,-1,-1,-1,-1,-1,-1", 3, 17, RankingSession::last(again, "rank_1").value("cc", -1));
    ASSERT_TRUE(s.answered("RankC6"));
    EXPECT_FALSE(s.r.call_ranking_in_timer);
    // Nobody pressed a tab: the panel went from 1, Current League, to 0, the finished leagues, by
    // itself.
    EXPECT_EQ(s.r.tab_1, 0);
    const net::Json rank_3 = RankingSession::last(s.sent(), "rank_3");
    ASSERT_FALSE(rank_3.empty()) << "the stored finished leagues are older";
    // The player's own places come over the socket and the list over HTTPS; both are needed before
    // the finished league shows.
    s.answer(rank_3.value("cc", -1), R"("part":"rank_3","res":0,"rank_score":")" + ranks_27(1, 300) + "\"");
    ASSERT_TRUE(s.downloaded("RankP3"));
    EXPECT_EQ(s.names(), (std::vector<QString>{"Shirin", "Guest 7"}));
    // The number is saved with the list, so a later opening can tell whether the stored one is
    // still the newest.
    EXPECT_EQ(s.f.prefs.get_string(pref::cdnpindex), "3");
    EXPECT_FALSE(s.r.polling());
}

TEST(Ranking, ClosingStopsTheAskingAndALateAnswerOpensNothing) {
    RankingSession s;
    s.script_current(5, current_data({{}, {}, {}, {}}));
    s.core().ranking_call();
    s.answer_rank_1(5, 2, 1500);
    ASSERT_TRUE(s.downloaded("RankC5"));
    s.f.loop.run_for(2);
    // The daily league has ended by now and the finished number is still 2, so this answer starts
    // the waiting for the next request.
    s.answer_rank_1(5, 2);
    EXPECT_TRUE(s.r.polling());
    s.sent();
    // Goes through the rule that install_ranking() added, which runs the same handler as the
    // panel's back button.
    s.core().pnl_mother_GO->back_key();
    s.frames(1);
    EXPECT_FALSE(s.r.shown());
    EXPECT_FALSE(s.r.polling());
    EXPECT_FALSE(s.r.countdown_running());
    // Six times the 5 s wait, so a timer left running would have sent something.
    s.f.loop.run_for(30);
    EXPECT_EQ(RankingSession::count(s.sent(), "rank_1"), 0) << "no asking while closed";
    // An answer still on its way when it closed does not reopen it.
    s.answer(9999, R"("part":"rank_1","res":0,"index_rt":5,"index_p":3,"rank_score":"-1,-1,-1,-1,-1,-1,-1","r_t_next":"1,0,0")");
    s.frames(5);
    EXPECT_FALSE(s.r.shown());
    // One download, from the first opening: neither the repeated number 5 nor the late answer
    // fetched the list again.
    EXPECT_EQ(s.server.count("RankC5"), 1u);
}

// Rank 1 counted from 0 is place 2, so the button offers 200, the second of 300,200,100. The claim
// sends the rank as it arrived, 1, and not the 2 on the panel.
TEST(Ranking, APrizeIsClaimedOnceAndTheAnswerAddsTheServicesAmount) {
    RankingSession s;
    s.open(5, 2);
    s.script_previous(2, previous_data({{"Shirin", 900}, {"Guest 7", 300}, {"Kaveh", 200}}));
    // Nothing is stored in this session, so choosing the finished leagues has to ask for rank_3.
    s.r.main_tab(0);
    const net::Json rank_3 = RankingSession::last(s.sent(), "rank_3");
    s.answer(rank_3.value("cc", -1), R"("part":"rank_3","res":0,"rank_score":")" + ranks_27(1, 300) + "\"");
    ASSERT_TRUE(s.downloaded("RankP2"));
    EXPECT_TRUE(s.r.award()->active());
    EXPECT_EQ(s.r.award_amount()->text(), "200") << "place 2 of 300,200,100";
    EXPECT_EQ(s.r.my_rank()->text(), "2");

    s.r.btn_award_onclick();
    EXPECT_TRUE(s.spinner());
    const net::Json claim = RankingSession::last(s.sent(), "get_award");
    // Index 0 is the daily prize; the same number ends the preference key that marks it as taken.
    EXPECT_EQ(claim.value("index", -1), 0);
    EXPECT_EQ(claim.value("rank", -1), 1);
    // The service pays what it computes.
    s.answer(claim.value("cc", -1), R"("part":"get_award","res":0,"award":150)");
    EXPECT_FALSE(s.spinner());
    // The coins grow by the 150 of the answer, not by the 200 on the button.
    EXPECT_EQ(s.core().coin, 1150);
    EXPECT_EQ(s.message(), s.tr(messages::get_award).replace("{0}", "150"));
    EXPECT_FALSE(s.r.award()->active());
    EXPECT_EQ(s.f.prefs.get_int(QString(pref::a_get) + "0"), 1);

    // Back again: no download, and no prize button for a prize taken.
    s.core().message->hide();
    s.r.main_tab(1);
    // Leaving the tab and coming back makes the panel decide afresh whether to offer the prize,
    // this time from the saved mark.
    s.r.main_tab(0);
    EXPECT_EQ(s.server.count("RankP2"), 1u);
    EXPECT_FALSE(s.r.award()->active());
    // Any answer marks it taken, a refusal too.
    s.f.prefs.set_int(QString(pref::a_get) + "0", 0);
    s.r.main_tab(1);
    // With the mark set back to 0 the button returns, which allows a second claim for the refusal
    // below.
    s.r.main_tab(0);
    ASSERT_TRUE(s.r.award()->active());
    s.r.btn_award_onclick();
    s.answer(RankingSession::last(s.sent(), "get_award").value("cc", -1), R"("part":"get_award","res":2,"award":0)");
    EXPECT_EQ(s.message(), s.tr(messages::get_award_before));
    // A refusal pays nothing: the coins stay at the 1150 of the first claim.
    EXPECT_EQ(s.core().coin, 1150);
    EXPECT_FALSE(s.r.award()->active());
}

TEST(Ranking, BrokenListsAreANetworkFailureAndADamagedStoredListIsFetchedAgain) {
    // In turn: sizes that ask for 10 items where there are 7, three items instead of at least
    // four, a size that is no number, and an empty text.
    const std::vector<std::string> broken = {"90,Ava,3,2,0,0,0", "0,0,0", "1,2,x,4", ""};
    for (const auto& data : broken) {
        RankingSession s;
        s.script_current(5, data);
        s.core().ranking_call();
        s.answer_rank_1(5, 2);
        // Checks just that the request was answered; the panel must stay closed, and the spinner
        // is checked on its own below.
        ASSERT_TRUE(s.answered("RankC5"));
        EXPECT_FALSE(s.r.shown()) << data;
        EXPECT_FALSE(s.spinner());
        EXPECT_EQ(s.message(), s.tr(messages::network_error_try_again)) << data;
    }
    {
        RankingSession s;
        s.core().ranking_call();
        const net::Json req = RankingSession::last(s.sent(), "rank_1");
        s.answer(req.value("cc", -1), R"("part":"rank_1","res":0,"index_rt":5,"index_p":2,"rank_score":"1,2,3","r_t_next":"1,2,3")");
        EXPECT_EQ(s.message(), s.tr(messages::network_error_try_again)) << "a short rank_score";
        // The three values where seven are due are noticed before the download, so the list is
        // never asked for.
        EXPECT_EQ(s.server.count("RankC5"), 0u);
    }
    // A stored finished-leagues list whose sizes no longer add up (a truncated save).
    RankingSession s;
    // The stored number equals the 2 that open() answers with, so by number alone the list would
    // count as current. Its content has six items where 15 sizes are needed, and that must lead to
    // a new fetch.
    s.f.prefs.set_string(pref::cdnpindex, "2");
    s.f.prefs.set_string(pref::rankpcont, "900,Shirin,5,5,0,0");
    // The places and prizes are stored whole, which leaves the list as the one damaged part.
    s.f.prefs.set_string(pref::rankprs, QString::fromStdString(ranks_27(0, 900)));
    s.f.prefs.set_string(pref::a_day, "300");
    s.open(5, 2);
    s.script_previous(2, previous_data({{"Shirin", 900}}));
    s.r.main_tab(0);
    const net::Json rank_3 = RankingSession::last(s.sent(), "rank_3");
    ASSERT_FALSE(rank_3.empty()) << "fetched again instead of read past its end";
    s.answer(rank_3.value("cc", -1), R"("part":"rank_3","res":0,"rank_score":")" + ranks_27(0, 900) + "\"");
    ASSERT_TRUE(s.downloaded("RankP2"));
    // The name comes from the newly scripted list, as the stored text cannot be read.
    EXPECT_EQ(s.names(), (std::vector<QString>{"Shirin"}));
}

// The stored number 2 matches the one in the answer and the stored list is whole, so the tab opens
// from the preferences alone.
TEST(Ranking, AStoredFinishedLeagueShowsWithoutDownloadAndCupsShowNumbersOrNothing) {
    RankingSession s;
    s.f.prefs.set_string(pref::cdnpindex, "2");
    s.f.prefs.set_string(pref::rankpcont, QString::fromStdString(previous_data({{"Shirin", 900}, {"Kaveh", 800}})));
    // All 27 values are -1, which stands for a player without a place in any finished league.
    s.f.prefs.set_string(pref::rankprs, QString::fromStdString(ranks_27(-1, -1)));
    s.f.prefs.set_string(pref::a_day, "300,200");
    s.open(5, 2);
    s.r.main_tab(0);
    // No rank_3 request means that the stored places were used as well.
    EXPECT_TRUE(RankingSession::last(s.sent(), "rank_3").empty());
    EXPECT_EQ(s.names(), (std::vector<QString>{"Shirin", "Kaveh"}));
    EXPECT_FALSE(s.r.award()->active()) << "a rank of -1 shows 0 and offers nothing";
    EXPECT_EQ(s.r.top_rows()[0]->image()->source(), s.core().spr_cup_1);
    s.r.main_tab(3);
    EXPECT_TRUE(s.r.cups()->active());
    // The cups open on the daily overview of the fourth section: tab 1 is chosen without a touch.
    EXPECT_EQ(s.r.tab_3, 1);
    EXPECT_EQ(s.r.top_rows()[0]->image()->source(), s.core().spr_num_1) << "numbers on the cup lists";
    // The 1 is the score that previous_data() gives its single gold cup holder.
    EXPECT_EQ(s.r.top_rows()[0]->score()->text(), "1");
    EXPECT_EQ(s.r.daily()->caption()->text(), s.tr(messages::daily_league));
}

// The scores fall by one from 10000, so the list is in order and the names tell the place: p0 is
// first and p199 is number 200. The last 30 of the 230 players must not appear.
TEST(Ranking, AListLongerThanTwoHundredShowsTheFirstTwoHundred) {
    RankingSession s;
    std::vector<std::pair<std::string, int>> many;
    for (int i = 0; i < 230; ++i) many.emplace_back("p" + std::to_string(i), 10000 - i);
    s.script_current(5, current_data({many, {}, {}, {}}));
    s.core().ranking_call();
    s.answer_rank_1(5, 2);
    ASSERT_TRUE(s.downloaded("RankC5"));
    EXPECT_EQ(s.names().size(), 200u);
    EXPECT_EQ(s.names().back(), "p199");
    EXPECT_EQ(s.r.other_rows().back()->rank()->text(), "200");
}

// Two refusals at different stages: first rank_1 itself answers 2, before a list is named, then
// rank_1 succeeds but the downloaded list carries "res" 1. Each has its own message, and both
// leave the panel closed.
TEST(Ranking, UpdatingAnswersCloseThePanelWithTheirNotice) {
    RankingSession s;
    s.core().ranking_call();
    // With "res" 2 the answer has no list numbers or places, so the panel must not try to read
    // them.
    s.answer(RankingSession::last(s.sent(), "rank_1").value("cc", -1), R"("part":"rank_1","res":2)");
    EXPECT_FALSE(s.r.shown());
    EXPECT_FALSE(s.spinner());
    EXPECT_EQ(s.message(), s.tr(messages::rank_updat));
    EXPECT_TRUE(s.core().message->lock_screen()->active());

    s.server.script("RankC5", {R"({"res":1,"data":""})"});
    // Hides the first notice, so that the message checked at the end belongs to the second
    // opening.
    s.core().message->hide();
    s.core().ranking_call();
    s.answer_rank_1(5, 2);
    ASSERT_TRUE(s.answered("RankC5"));
    EXPECT_EQ(s.message(), s.tr(messages::server_error_try_later));
    EXPECT_FALSE(s.r.shown());
}

}  // namespace
