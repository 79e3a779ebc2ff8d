// The leagues end to end: members win real quick-play games against bots, the service clock passes
// midnight, and the winner's client shows the finished league with him on top, collects its prize
// once, and hears from his second device that it was taken.
#include <gtest/gtest.h>

#include "accounts/accounts.h"
#include "core/message_box.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "e2e_fixture.h"
#include "net/aes256gcm.h"
#include "ranking/ranking_panels.h"
#include "service/accounts/password.h"
#include "table/autoplay.h"

using namespace e2e;
using kestrelo::input_enum;
using kestrelo::messages;

namespace {

constexpr std::int64_t kDay = 86'400'000;
constexpr double kFrame = 1.0 / 30;

struct Member {
    service::UserId user = 0;
    std::string name;
    std::unique_ptr<Client> client;
    kestrelo::Lobby* lobby = nullptr;
    kestrelo::RankingPanels* ranking = nullptr;
    kestrelo::Accounts* accounts = nullptr;
    kestrelo::mysocket& core() { return client->core(); }
};

// Frames of every client of the process with the service, until `done`: routines bind to the frame
// loop made last, so every client's loop runs, whichever one the test is watching.
template <class Pred>
bool run(ServiceUnderTest& s, Pred done, int max_frames = 3000) {
    for (int i = 0; i < max_frames; ++i) {
        if (done()) return true;
        for (Client* c : Client::live) {
            c->http.wait_io(c->http.in_flight() ? 5 : 0);
            c->http.poll();
        }
        const std::size_t before = arrivals(s);
        const std::uint64_t sent = s.svc->stats().sent;
        s.svc->poll();
        for (Client* c : Client::live) c->loop.tick(kFrame);
        s.clock->advance(static_cast<std::int64_t>(kFrame * 1000));
        s.svc->tick();
        await_arrivals(s, before, s.svc->stats().sent - sent);
    }
    return done();
}

// A device of `user` with the whole client (lobby, table, rankings, account panels), synced.
std::unique_ptr<Member> device(ServiceUnderTest& s, service::UserId user, const std::string& name) {
    auto m = std::make_unique<Member>();
    m->user = user;
    m->name = name;
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(user, key2);
    m->client = std::make_unique<Client>(s.started);
    Client& c = *m->client;
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(user));
    c.prefs.set_int(kestrelo::pref::guest, 0);
    c.prefs.set_int(kestrelo::pref::language, static_cast<int>(kestrelo::App_Language::English));
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    m->lobby = c.install_game();
    m->ranking = kestrelo::install_ranking(*c.scene);
    m->accounts = kestrelo::install_accounts(*c.scene);
    c.core().start();
    EXPECT_TRUE(run(s, [&] { return c.core().input == input_enum::data && c.core().connected; }));
    return m;
}

// The client's idea of the server time follows the service clock, as a phone's clock would have
// moved while this device sat idle.
void keep_time(Member& m, ServiceUnderTest& s) { m.core().time_diff += double(s.clock->now_ms() - m.core().time_get()); }

// Quick-play games against bots, played by the bots' policy, until `m` has won one; how many it took
// (0: none of `max_games`, or a game that did not end).
int win_a_game(Member& m, ServiceUnderTest& s, int max_games, std::uint64_t seed) {
    keep_time(m, s);
    kestrelo::autoplay_session player(
        m.core(), [&] { return m.lobby->pnl_qplay.shown(); }, [&] { m.lobby->pnl_qplay.btn_qplay_OnClick(); }, seed);
    for (int game = 0; game < max_games; ++game) {
        std::optional<kestrelo::autoplay_result> result;
        const bool ended = run(
            s,
            [&] {
                if (auto r = player.frame(kFrame)) result = r;
                return result.has_value();
            },
            30 * 900);
        if (!ended) return 0;
        // Back in the lobby before the next one.
        if (!run(s, [&] { return m.core().game_current_class == nullptr; }, 30 * 60)) return 0;
        if (result->won) return game + 1;
    }
    return 0;
}

}  // namespace

TEST(LeaguesEndToEnd, TheDaysWinnerTopsThePreviousLeagueAndCollectsItsPrizeOnce) {
    ServiceUnderTest s([](service::Config& c) {
        c.game.qplay_hands = 1;
        c.game.qplay_bot_wait_ms = 0;
        c.game.qplay_bot_step_ms = 0;
        c.leagues.utc_offset_minutes = 0;
        c.leagues.prizes_day = "500,300,100";
    });
    const service::PasswordHasher hasher({1, 64, 1});
    std::vector<std::unique_ptr<Member>> members;
    for (const char* name : {"Ava", "Bahram", "Cyrus"}) {
        const auto id = s.svc->storage().create_member(
            {std::string(name) + "@example.com", name, hasher.hash("password1"), false}, service::NewUser{.chips = 5000},
            s.clock->now_ms());
        ASSERT_TRUE(id);
        members.push_back(device(s, *id, name));
    }
    std::uint64_t seed = 11;
    for (auto& m : members) {
        const int games = win_a_game(*m, s, 12, seed++);
        ASSERT_GT(games, 0) << m->name << " won none of twelve";
        std::printf("%s won game %d\n", m->name.c_str(), games);
    }

    // Who tops today's league, as the service counts it.
    const std::int64_t now = s.clock->now_ms();
    const auto today = s.svc->storage().league_standings(now - now % kDay, now - now % kDay + kDay);
    ASSERT_EQ(today.size(), 3u);
    Member* winner = nullptr;
    for (auto& m : members)
        if (m->user == today[0].user) winner = m.get();
    ASSERT_NE(winner, nullptr);

    // Midnight passes on the service clock.
    s.clock->advance(kDay - now % kDay + 5'000);
    s.svc->tick();
    keep_time(*winner, s);

    kestrelo::Ranking& r = winner->ranking->ranking;
    winner->core().ranking_call();
    ASSERT_TRUE(run(s, [&] { return r.shown() && r.tab_1 == 1 && !winner->core().spinner_full_screen->shown(); }));
    r.main_tab(0);
    ASSERT_TRUE(run(s, [&] { return r.items_previous.has_value() && !winner->core().spinner_full_screen->shown(); }));
    ASSERT_TRUE(r.top_rows()[0]->active());
    EXPECT_EQ(r.top_rows()[0]->name()->text().toStdString(), winner->name);
    EXPECT_EQ(r.top_rows()[0]->score()->text(), QString::number(today[0].score));
    EXPECT_EQ(r.my_rank()->text(), "1");
    ASSERT_TRUE(r.award()->active());
    EXPECT_EQ(r.award_amount()->text(), "500");

    const std::int64_t before = s.svc->storage().find_user(winner->user)->chips;
    winner->core().message->hide();  // what the table said when it closed
    r.btn_award_onclick();
    ASSERT_TRUE(run(s, [&] { return !r.award()->active() && !winner->core().spinner_full_screen->shown(); }));
    EXPECT_EQ(winner->core().message->text()->text(), winner->core().tr_(messages::get_award).replace("{0}", "500"));
    const std::int64_t after = s.svc->storage().find_user(winner->user)->chips;
    EXPECT_EQ(after, before + 500);
    EXPECT_EQ(winner->core().coin, after) << "the client's chips are the service's";
    EXPECT_FALSE(r.award()->active());

    // The winner's second device has not been told; its claim is refused.
    auto second = device(s, winner->user, winner->name);
    kestrelo::Ranking& r2 = second->ranking->ranking;
    second->core().ranking_call();
    ASSERT_TRUE(run(s, [&] { return r2.shown() && r2.tab_1 == 1 && !second->core().spinner_full_screen->shown(); }));
    r2.main_tab(0);
    ASSERT_TRUE(run(s, [&] { return r2.award()->active() && !second->core().spinner_full_screen->shown(); }));
    second->core().message->hide();
    r2.btn_award_onclick();
    ASSERT_TRUE(run(s, [&] { return !r2.award()->active() && !second->core().spinner_full_screen->shown(); }));
    EXPECT_EQ(second->core().message->text()->text(), second->core().tr_(messages::get_award_before));
    EXPECT_EQ(s.svc->storage().find_user(winner->user)->chips, after) << "paid once";
    EXPECT_EQ(second->core().coin, after);
}
