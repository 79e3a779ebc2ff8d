// The leagues of a real service on a manual clock: wins of games, the lists over HTTPS, the day's
// end, and prizes claimed over UDP (resent, from two devices at once).
#include <gtest/gtest.h>
#include <httplib.h>

#include "member_session.h"
#include "service/leagues/leagues.h"

namespace service {
namespace {

using testing::Connected;

// Milliseconds in a day: 24 * 60 * 60 * 1000. The tests use it both to find midnight and to step
// through a week.
constexpr std::int64_t kDay = 86'400'000;

// Wins go straight into storage through win(), pass() lets the service act on them, and the
// results are read back as a member's own places (ask) or as a published list (list). Prizes are
// claimed with award().
class LeaguesTest : public testing::MemberSession {
protected:
    void SetUp() override {
        start([](Config& c) {
            // With no offset the day ends at whole multiples of kDay, which is what to_midnight()
            // computes.
            c.leagues.utc_offset_minutes = 0;
            // One prize per place from the first down. Ava, Bo and Cy are later paid exactly these
            // three, so the numbers below change with this string.
            c.leagues.prizes_day = "100,50,25";
            c.leagues.prizes_week = "1000";
        });
    }
    // A won game at stake row 0 for `winners`, as the table runner ends one.
    void win(const std::vector<UserId>& winners, std::int64_t score = 40) {
        const std::int64_t now = clock->now_ms();
        const GameStart g = svc->storage().start_game({"t", 1, winners, {}, 0, 0, now});
        ASSERT_NE(g.game_id, 0);
        std::vector<StandingChange> changes;
        // Each winner gets the full score, so a player who wins twice at the default stands at 80
        // and two winners of one game both gain 40.
        for (UserId u : winners) changes.push_back({u, score, 0, 1, true, 0, 0});
        ASSERT_TRUE(svc->storage().finish_game(g.game_id, changes, "{}", now));
    }
    // The clock moves first, so the single tick that follows already sees the new time. A long
    // jump still gets only one tick.
    void pass(std::int64_t ms) {
        clock->advance(ms);
        svc->tick();
    }
    // Exactly at midnight this gives a whole day, not 0; 1,000 ms after midnight it gives
    // 86,399,000.
    std::int64_t to_midnight() const { return kDay - clock->now_ms() % kDay; }

    net::Json list(const std::string& path) {
        httplib::SSLClient cli("127.0.0.1", started.https_port);
        cli.set_ca_cert_path(started.cert_path.c_str());
        cli.enable_server_certificate_verification(true);
        auto res = cli.Post(("/" + path).c_str(), "", "application/x-www-form-urlencoded");
        EXPECT_TRUE(res) << path;
        // EXPECT_TRUE does not stop the function, so this return keeps the lines below from
        // dereferencing a missing response. The empty object makes the caller's checks fall back
        // to their defaults.
        if (!res) return net::Json::object();
        EXPECT_EQ(res->status, 200) << path;
        return net::parse_object(res->body).value_or(net::Json::object());
    }
    // Claims the prize of one league: index 0 is the day's and 1 the week's. The request's number
    // is handed out through `cc` so that a test can send the same request again.
    static net::Json award(Connected& c, int index, int forged_rank, std::int64_t* cc = nullptr) {
        return c.ask([&](std::int64_t n) {
            return net::Request().num("cc", n).str("part", "get_award").num("index", index).num("rank", forged_rank);
        }, cc);
    }
};

TEST_F(LeaguesTest, WinsRankInTheRunningLeaguesAndTheDaysEndPublishesPlacesCupsAndPrizes) {
    const UserId ava = member("ava@example.com", "Ava", 0), bo = member("bo@example.com", "Bo", 0),
                 cy = member("cy@example.com", "Cy", 0), dara = member("dara@example.com", "Dara", 0);
    Connected a = connect(ava), b = connect(bo), b2 = connect(bo), c = connect(cy), d = connect(dara);

    const net::Json before = a.ask("rank_1");
    EXPECT_EQ(before.value("res", -1), 0);
    // Both numbers are kept to show later which list was replaced: index_rt names the running
    // lists, index_p the closed ones.
    const std::int64_t first_current = before.value("index_rt", 0), first_previous = before.value("index_p", 0);
    EXPECT_GE(first_current, 1);
    EXPECT_GE(first_previous, 1);
    EXPECT_EQ(before.value("rank_score", ""), "-1,-1,-1,-1,-1,-1,-1");
    const std::int64_t midnight = clock->now_ms() + to_midnight();
    // The first of the comma-separated times is the end of the day, as an absolute time in
    // milliseconds.
    EXPECT_EQ(before.value("r_t_next", "").substr(0, before.value("r_t_next", "").find(',')), std::to_string(midnight));

    // Cy reaches 40 before Bo and neither wins again, so the lists have a tie to settle. Ava's two
    // wins make 80.
    win({cy});
    win({ava, bo});
    win({ava});
    // The lists change at the next rebuild, not before.
    EXPECT_EQ(a.ask("rank_1").value("rank_score", ""), "-1,-1,-1,-1,-1,-1,-1");
    pass(config.leagues.rebuild_ms);
    const net::Json now = a.ask("rank_1");
    // Places count from 0. Ava is first with 80 in the daily, weekly and monthly pairs, and the
    // last number is her overall place.
    EXPECT_EQ(now.value("rank_score", ""), "0,80,0,80,0,80,0");
    // The rebuild published new running lists under a higher number. No league has closed yet, so
    // index_p stays as it was.
    EXPECT_GT(now.value("index_rt", 0), first_current);
    EXPECT_EQ(now.value("index_p", 0), first_previous);
    EXPECT_EQ(b.ask("rank_1").value("rank_score", "").substr(0, 5), "1,40,") << "Bo reached 40 after Cy";
    EXPECT_EQ(d.ask("rank_1").value("rank_score", ""), "-1,-1,-1,-1,-1,-1,-1");

    const net::Json current = list("RankC" + std::to_string(now.value("index_rt", 0)));
    EXPECT_EQ(current.value("res", -1), 0);
    // Daily, weekly, monthly: Ava 80, Bo 40, Cy 40; overall the same three by score.
    const std::string section = "80,40,40,";
    EXPECT_EQ(current.value("data", ""), section + section + section + "80,40,40," +
                                             "Ava,1,Bo,1,Cy,1,Ava,1,Bo,1,Cy,1,Ava,1,Bo,1,Cy,1,Ava,1,Bo,1,Cy,1,3,3,3,3");
    EXPECT_EQ(list("RankC99999").value("res", -1), 2) << "a list never published";

    // Midnight: the day's league closes with cups for its first three and its prizes.
    pass(to_midnight() + 1000);
    const net::Json next_day = a.ask("rank_1");
    EXPECT_GT(next_day.value("index_p", 0), first_previous);
    // Only the daily pair is checked here: it is empty again because the wins belong to the day
    // that closed.
    EXPECT_EQ(next_day.value("rank_score", "").substr(0, 6), "-1,-1,") << "a new day";
    const std::string ranks_3 = a.ask("rank_3").value("rank_score", "");
    EXPECT_EQ(ranks_3.substr(0, 4), "0,80") << ranks_3;

    const net::Json previous = list("RankP" + std::to_string(next_day.value("index_p", 0)));
    EXPECT_EQ(previous.value("res", -1), 0);
    EXPECT_EQ(previous.value("award_day", ""), "100,50,25");
    EXPECT_EQ(previous.value("award_week", ""), "1000");
    const std::string p = previous.value("data", "");
    EXPECT_EQ(p.substr(0, 9), "80,40,40,") << p;
    EXPECT_NE(p.find("Ava,1,Bo,1,Cy,1"), std::string::npos) << p;
    // The tail is 15 one-digit numbers and 14 commas, 29 characters. The length must change
    // together with the expected text.
    EXPECT_EQ(p.substr(p.size() - 29), "3,0,0,1,1,1,3,0,0,0,0,0,0,0,0") << p;

    // The prize: the service's own place counts, whatever rank the client sends.
    std::int64_t cc = 0;
    // The client claims place 2, worth 25, but Ava's own place 0 pays 100.
    const net::Json paid = award(a, 0, 2, &cc);
    EXPECT_EQ(paid.value("res", -1), 0);
    EXPECT_EQ(paid.value("award", 0), 100);
    // Rebuilds the claim with the same number and the same members in the same order, so it is a
    // repeat and not a new claim.
    const std::string resent =
        net::Request().num("cc", cc).str("part", "get_award").num("index", 0).num("rank", 2).open();
    const std::uint64_t resent_before = svc->stats().resent_replies;
    a.client->transport().send_message(resent, cc);
    svc->poll_for(std::chrono::milliseconds(500));
    EXPECT_EQ(svc->stats().resent_replies, resent_before + 1) << "a resend gets the stored answer";
    // This claim has a new number, so no stored answer applies: the service looks at the prize
    // itself and finds it paid.
    EXPECT_EQ(award(a, 0, 0).value("res", -1), 2);
    // Ava began with no chips, so 100 shows that three requests led to one payment.
    EXPECT_EQ(svc->storage().find_user(ava)->chips, 100);

    // Bo's two devices claim at the same moment: one is paid.
    const std::int64_t cc1 = b.client->send_built([](std::int64_t n) {
        return net::Request().num("cc", n).str("part", "get_award").num("index", 0).num("rank", 0);
    });
    const std::int64_t cc2 = b2.client->send_built([](std::int64_t n) {
        return net::Request().num("cc", n).str("part", "get_award").num("index", 0).num("rank", 0);
    });
    svc->poll_for(std::chrono::milliseconds(500));
    svc->poll_for(std::chrono::milliseconds(500));
    // Either device may win, so the results are compared as a pair: the smaller must be 0 (paid)
    // and the larger 2 (already paid).
    const int r1 = b.answer_to(cc1, false).value("res", -1), r2 = b2.answer_to(cc2, false).value("res", -1);
    EXPECT_EQ(std::min(r1, r2), 0);
    EXPECT_EQ(std::max(r1, r2), 2);
    EXPECT_EQ(svc->storage().find_user(bo)->chips, 50);
    EXPECT_EQ(award(c, 0, 0).value("award", 0), 25);
    EXPECT_EQ(award(d, 0, 0).value("res", -1), 1) << "no place, no prize";
    EXPECT_EQ(award(a, 1, 0).value("res", -1), 1) << "no week has ended with a win";
    EXPECT_EQ(award(a, 7, 0).value("res", -1), 1);

    // A week later the weekly league has closed too; the daily prize of the first day is gone.
    const std::int64_t previous_number = next_day.value("index_p", 0);
    // Going day by day gives the service a tick after each midnight. Seven days cross the end of a
    // week whatever weekday the clock began on.
    for (int i = 0; i < 7; ++i) pass(kDay);
    EXPECT_GT(a.ask("rank_1").value("index_p", 0), previous_number);
    // Cy was paid for that first day, yet the answer is 1 and not 2: there is no longer a prize
    // there to have been claimed.
    EXPECT_EQ(award(c, 0, 2).value("res", -1), 1) << "the claim period is over";
    EXPECT_EQ(award(a, 1, 0).value("award", 0), 1000);
}

TEST_F(LeaguesTest, NumbersCarryOnAcrossARestartAndAClaimStaysPaid) {
    const UserId ava = member("ava@example.com", "Ava", 0);
    win({ava});
    // One millisecond past midnight is enough for the day to close, so there is a prize to claim
    // before the restart.
    pass(to_midnight() + 1);
    std::int64_t current = 0, previous = 0;
    {
        // The connection lives in its own block so that it is gone before the service it talks to
        // is stopped and destroyed.
        Connected a = connect(ava);
        const net::Json r = a.ask("rank_1");
        current = r.value("index_rt", 0);
        previous = r.value("index_p", 0);
        EXPECT_EQ(award(a, 0, 0).value("res", -1), 0);
    }
    svc->stop();
    svc.reset();
    start();
    Connected a = connect(ava);
    const net::Json r = a.ask("rank_1");
    EXPECT_EQ(r.value("index_rt", 0), current) << "the same lists, the same number";
    EXPECT_EQ(r.value("index_p", 0), previous);
    // A new claim after the restart is refused as already paid, so the payment was kept on disk
    // and not just in memory.
    EXPECT_EQ(award(a, 0, 0).value("res", -1), 2);
    EXPECT_EQ(svc->storage().find_user(ava)->chips, 100);
}

}  // namespace
}  // namespace service
