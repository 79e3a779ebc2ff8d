// Quick play end to end: the lobby's quick-play panel of the real client against the real service's
// queue, over loopback, in virtual time.
#include <gtest/gtest.h>

#include <set>

#include "core/message_box.h"
#include "core/messages.h"
#include "core/preference_keys.h"
#include "core/spinner.h"
#include "e2e_fixture.h"
#include "net/aes256gcm.h"
#include "service/game/quick_play.h"

using namespace e2e;
using kestrelo::input_enum;
using kestrelo::messages;

namespace {

// Drives real clients against the service in one process. enter() provisions a user and a device
// key in the service, gives the client the same pair and runs it until connected. The tests then
// press the lobby's buttons and step both sides with run_until, comparing what the panel shows
// with the queue, the tables and the stored chips read directly from the service. Settings that
// decide the timing, such as the bot waits, go in when ServiceUnderTest is built, before anyone
// enters. The lobby pointer is borrowed from the client's install_game(), while the client itself
// is owned here.
struct Player {
    service::UserId user = 0;
    std::unique_ptr<Client> client;
    kestrelo::Lobby* lobby = nullptr;

    Client& c() { return *client; }
    kestrelo::mysocket& core() { return client->core(); }
    kestrelo::QPlay& qplay() { return lobby->pnl_qplay; }
    QString id() const { return QString::number(user); }
};

// A provisioned user whose client has bootstrapped, synced and shows the games list.
Player enter(ServiceUnderTest& s, const std::string& name, std::int64_t chips = 1000) {
    Player p;
    p.user = s.svc->provision_user({.name = name, .chips = chips});
    // One key goes to both sides: the service files it under the user's device, the client finds
    // it in its secrets. Id and key are in place before start(), so the client comes up as this
    // user.
    const std::string key2 = net::Aes256gcm::NewKey(210);
    s.svc->provision_device(p.user, key2);
    p.client = std::make_unique<Client>(s.started);
    Client& c = *p.client;
    c.prefs.set_string(kestrelo::pref::u_id, QString::number(p.user));
    c.prefs.set_int(kestrelo::pref::guest, 0);
    c.secrets->set(kestrelo::pref::key2, QString::fromStdString(key2));
    p.lobby = c.install_game();
    c.core().start();
    // EXPECT rather than ASSERT, because a gtest ASSERT can only return from a void function. If
    // the sync fails, the failure is recorded and the test still goes on with a player who is not
    // ready.
    EXPECT_TRUE(run_until(c, s, [&] { return c.core().input == input_enum::data && c.core().connected; }));
    return p;
}

// Asks the service and not the client, so a test can tell a panel that merely looks queued from a
// place that is really held.
bool queued(ServiceUnderTest& s, const Player& p) {
    return s.svc->with_quick_play([&](service::QuickPlay& q) { return q.queued(p.user); });
}
std::size_t queue_size(ServiceUnderTest& s) {
    return s.svc->with_quick_play([](service::QuickPlay& q) { return q.queue_size(); });
}
std::size_t table_count(ServiceUnderTest& s) {
    return s.svc->with_quick_play([](service::QuickPlay& q) { return q.table_count(); });
}
// The id leaves the callback as a string of its own, so no pointer to a table is kept outside
// with_quick_play. A user without a table gives an empty string.
std::string table_of(ServiceUnderTest& s, const Player& p) {
    return s.svc->with_quick_play([&](service::QuickPlay& q) {
        const service::GameTable* t = q.table_of(p.user);
        return t ? t->id() : std::string();
    });
}

// Spends the user's chips elsewhere (a game at another table) down to `left`, behind his client's back.
void spend(ServiceUnderTest& s, const Player& p, std::int64_t left) {
    const std::int64_t chips = s.svc->storage().find_user(p.user)->chips;
    // The amount taken is the difference: with 1000 chips and `left` 20 the game costs 980. `left`
    // must not exceed the balance, or the cost turns negative.
    const service::NewGame elsewhere{"elsewhere", 1, {p.user}, {p.user}, 0, chips - left, s.clock->now_ms()};
    // An ASSERT here leaves only this helper; the calling test carries on after the failure.
    ASSERT_NE(s.svc->storage().start_game(elsewhere).game_id, 0);
}

// Built with the client's own number and text lookup, so the expected string follows whatever
// language the client runs in. Only 1 takes the singular.
QString count_text(Player& p, int n) {
    return p.core().num2lang(n) + " " + p.core().tr_(n == 1 ? messages::player : messages::players);
}

bool notice_shows(Player& p, const kestrelo::Text& text) {
    return p.core().message->shown() && p.core().message->text()->text() == p.core().tr_(text);
}

// Needs both the loaded scene and the table id, so a wait on it does not end while the client has
// just one of them.
bool at_table(Player& p) { return p.c().scenes.loaded() != nullptr && !p.core().table_id.isEmpty(); }

void fast_bots(service::Config& c) {
    c.game.qplay_bot_wait_ms = 2000;
    c.game.qplay_bot_step_ms = 1000;
}
// Ten minutes, far longer than the queue tests that want a player left waiting alone.
void no_bots(service::Config& c) { c.game.qplay_bot_wait_ms = 600'000; }

}  // namespace

TEST(QuickPlayEndToEnd, BotsJoinOneByOneAndTheTableOpensWithTheSnapshot) {
    ServiceUnderTest s(fast_bots);
    Player ava = enter(s, "Ava");
    kestrelo::QPlay& q = ava.qplay();

    q.btn_qplay_OnClick();
    EXPECT_TRUE(q.shown());
    EXPECT_FALSE(q.cancel()->interactable()) << "Cancel waits for the answer";
    // Cancel becoming pressable is the sign that the service has answered, so the queue is checked
    // only after this.
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return q.cancel()->interactable(); }));
    EXPECT_TRUE(queued(s, ava));
    EXPECT_TRUE(q.keep_alive_running());

    // Starts with the text already on show; the wait below then adds a text only when it differs
    // from the last one. Many frames showing the same count thus leave one entry, and the list
    // ends as 1, 2, 3: the fourth seat opens the table instead of being counted.
    std::vector<QString> counts{q.count()->text()};
    ASSERT_TRUE(run_until(ava.c(), s, [&] {
        if (q.count()->text() != counts.back()) counts.push_back(q.count()->text());
        return at_table(ava);
    }));
    EXPECT_EQ(counts, (std::vector<QString>{count_text(ava, 1), count_text(ava, 2), count_text(ava, 3)}));

    // The table scene is open on the service's table, with Ava and three bots seated.
    EXPECT_NE(ava.core().game_current_class, nullptr);
    EXPECT_EQ(ava.core().game_current, kestrelo::game_Current::hokm);
    EXPECT_EQ(ava.core().table_id.toStdString(), table_of(s, ava));
    EXPECT_EQ(ava.core().theme_tbl, kestrelo::QPlay::table_theme);
    EXPECT_EQ(ava.core().host, "0");
    // A set drops duplicates, so a size of 4 proves four different ids in the seats.
    const std::set<QString> seated(ava.core().players_Id.begin(), ava.core().players_Id.end());
    EXPECT_EQ(seated.size(), 4u);
    EXPECT_TRUE(seated.count(ava.id()));
    EXPECT_FALSE(seated.count("0") || seated.count(""));
    EXPECT_EQ(ava.core().players_Id[0], ava.id()) << "the user sits at the bottom";
    EXPECT_EQ(ava.core().me_state, kestrelo::user_Me_state::player);
    EXPECT_FALSE(q.shown());
    EXPECT_FALSE(q.keep_alive_running());
    EXPECT_EQ(queue_size(s), 0u);
    // Both sides took the entry fee.
    const std::int64_t fee = s.svc->config().game.stake_table.front().entry_fee;
    EXPECT_EQ(s.svc->storage().find_user(ava.user)->chips, 1000 - fee);
    EXPECT_EQ(ava.core().coin, 1000 - fee);
}

TEST(QuickPlayEndToEnd, TwoPlayersQueuedTogetherShareOneTable) {
    ServiceUnderTest s([](service::Config& c) {
        c.game.qplay_bot_wait_ms = 3000;
        c.game.qplay_bot_step_ms = 1000;
    });
    Player ava = enter(s, "Ava"), bahram = enter(s, "Bahram");
    ava.qplay().btn_qplay_OnClick();
    bahram.qplay().btn_qplay_OnClick();
    // Latched, because the count of two is passing: it may be gone by the frame in which both
    // players reach the table.
    bool heard_two = false;
    ASSERT_TRUE(run_until({&ava.c(), &bahram.c()}, s, [&] {
        heard_two = heard_two || ava.qplay().count()->text() == count_text(ava, 2);
        return at_table(ava) && at_table(bahram);
    }));
    EXPECT_TRUE(heard_two);
    EXPECT_EQ(ava.core().table_id, bahram.core().table_id);
    EXPECT_EQ(ava.core().table_id.toStdString(), table_of(s, bahram));
    EXPECT_EQ(table_count(s), 1u);
    for (Player* p : {&ava, &bahram}) {
        const std::set<QString> seated(p->core().players_Id.begin(), p->core().players_Id.end());
        EXPECT_EQ(seated.size(), 4u);
        EXPECT_TRUE(seated.count(ava.id()) && seated.count(bahram.id())) << p->core().my_name.toStdString();
    }
}

// Refusals: the panel goes and a notice says why; nobody stays queued and nothing is paid.
TEST(QuickPlayEndToEnd, RefusalsHideThePanelWithANotice) {
    // When the chips are spent elsewhere, relative to the press on quick play.
    enum class Spend { no, before_asking, while_queued };
    struct Case {
        const char* name;
        std::int64_t chips;
        Spend spend;
        bool open;
        const kestrelo::Text& notice;
        bool asks;  // false: the client refuses without asking
    };
    const Case cases[] = {
        {"the client's own check", 10, Spend::no, true, messages::not_enough_coins, false},
        {"chips spent before asking (code 4)", 1000, Spend::before_asking, true, messages::not_enough_coins, true},
        {"chips spent while queued (code 4 when the table opens)", 1000, Spend::while_queued, true,
         messages::not_enough_coins, true},
        {"quick play switched off (code 8)", 1000, Spend::no, false, messages::qplay_inactive, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ServiceUnderTest s([&](service::Config& c) {
            fast_bots(c);
            c.game.qplay_open = k.open;
        });
        Player ava = enter(s, "Ava", k.chips);
        kestrelo::QPlay& q = ava.qplay();
        // The client still believes it has 1000 chips, so its own check passes and the refusal has
        // to come from the service.
        if (k.spend == Spend::before_asking) spend(s, ava, 20);
        q.btn_qplay_OnClick();
        EXPECT_EQ(q.shown(), k.asks);
        if (k.spend == Spend::while_queued) {
            // Waits until the place is confirmed before spending; otherwise this case could turn
            // into the one above, refused on asking.
            ASSERT_TRUE(run_until(ava.c(), s, [&] { return queued(s, ava) && q.cancel()->interactable(); }));
            spend(s, ava, 20);
        }
        ASSERT_TRUE(run_until(ava.c(), s, [&] { return notice_shows(ava, k.notice); }));
        EXPECT_FALSE(q.shown());
        EXPECT_FALSE(q.keep_alive_running());
        EXPECT_EQ(queue_size(s), 0u);
        EXPECT_EQ(table_count(s), 0u);
        EXPECT_FALSE(at_table(ava));
        // Without outside spending the balance is the starting one, 10 or 1000; otherwise it is
        // exactly the 20 left by spend(), so no entry fee was taken.
        EXPECT_EQ(s.svc->storage().find_user(ava.user)->chips, k.spend == Spend::no ? k.chips : 20);
    }
}

TEST(QuickPlayEndToEnd, AReconnectKeepsThePlaceAndCancelTakesThePlayerOut) {
    ServiceUnderTest s(no_bots);
    Player ava = enter(s, "Ava");
    kestrelo::QPlay& q = ava.qplay();
    q.btn_qplay_OnClick();
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return q.cancel()->interactable(); }));
    ASSERT_TRUE(queued(s, ava));

    // A reconnect while queued keeps the place: the session sync brings the panel back.
    const std::string text = R"({"cc":1,"part":"tables","t":0})";
    // A message built by hand and passed straight to the client's handler, which makes the client
    // drop its connection without the service sending anything.
    net::msg lost(0, "0", std::int64_t{1}, net::Bytes(text.begin(), text.end()), 0, text);
    ava.core().routines().start(ava.core().req_time_lose_handel(lost));
    // The drop is awaited first; the next wait would otherwise succeed at once on the old
    // connection.
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return !ava.core().connected; }));
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return ava.core().connected && ava.core().input == input_enum::data; }));
    // A condition that is never true just runs the 30 frames, about a second, so whatever follows
    // the sync can arrive. The result is ignored on purpose.
    run_until(ava.c(), s, [] { return false; }, 30);
    EXPECT_TRUE(queued(s, ava));
    EXPECT_TRUE(q.shown());
    EXPECT_TRUE(q.cancel()->interactable());
    EXPECT_TRUE(q.keep_alive_running());
    EXPECT_EQ(q.count()->text(), count_text(ava, 1));

    q.btn_cancel_OnClick();
    EXPECT_FALSE(q.cancel()->interactable());
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return !q.shown(); }));
    EXPECT_FALSE(queued(s, ava));
    EXPECT_EQ(queue_size(s), 0u);
    EXPECT_FALSE(q.keep_alive_running());
    // Later nothing comes back: no table, no notice.
    run_until(ava.c(), s, [] { return false; }, 30 * 20);
    EXPECT_FALSE(q.shown());
    EXPECT_FALSE(at_table(ava));
    EXPECT_FALSE(ava.core().message->shown());
}

TEST(QuickPlayEndToEnd, ASilentClientIsDroppedFromTheQueue) {
    ServiceUnderTest s(no_bots);
    Player ava = enter(s, "Ava");
    kestrelo::QPlay& q = ava.qplay();
    q.btn_qplay_OnClick();
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return q.cancel()->interactable(); }));

    // The keep-alive holds the place well past the silence limit.
    const std::int64_t silence = s.svc->config().game.qplay_silence_ms;
    // Turns milliseconds into frames at 30 a second: a limit of 10,000 ms would give 900 frames,
    // or 30 seconds. Multiplying first keeps the integer division from losing the fraction.
    run_until(ava.c(), s, [] { return false; }, static_cast<int>(3 * silence * 30 / 1000));
    EXPECT_TRUE(queued(s, ava));

    // The client's frames stop (its keep-alive with them); the service's time goes on.
    for (std::int64_t t = 0; t <= silence + 1000; t += 100) {
        s.svc->poll();
        s.clock->advance(100);
        s.svc->tick();
    }
    EXPECT_FALSE(queued(s, ava));
    EXPECT_EQ(queue_size(s), 0u);

    // Back on, the client hears it was dropped and closes the panel.
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return !q.shown(); }));
    EXPECT_FALSE(q.keep_alive_running());
    EXPECT_FALSE(at_table(ava));
}

TEST(QuickPlayEndToEnd, TheFreeGamesListShowsTheServiceKindsAtStakeRowZero) {
    ServiceUnderTest s;
    Player ava = enter(s, "Ava");
    kestrelo::FreeGames& list = ava.lobby->free_games;
    ava.qplay().btn_qplay_OnClick1();
    ASSERT_TRUE(run_until(ava.c(), s, [&] { return list.shown(); }));
    const service::GameSettings& g = s.svc->config().game;
    const service::StakeRow& row = g.stake_table.front();
    // ASSERT, since the loop below indexes the rows by the service's list and would run past the
    // end if there were fewer.
    ASSERT_EQ(list.rows().size(), static_cast<qsizetype>(g.free_games.size()));
    for (std::size_t i = 0; i < g.free_games.size(); ++i) {
        auto* item = qobject_cast<kestrelo::FreeGameItem*>(list.rows()[static_cast<qsizetype>(i)]);
        ASSERT_NE(item, nullptr);
        const service::FreeGameKind& k = g.free_games[i];
        const kestrelo::App_Language lang = ava.core().app_language;  // the first run's Farsi
        // Picks the title by the client's current language; anything other than English or Persian
        // expects the third one.
        EXPECT_EQ(item->title()->text().toStdString(), lang == kestrelo::App_Language::English  ? k.title_en
                                                       : lang == kestrelo::App_Language::Persian ? k.title_fa
                                                                                                 : k.title_far);
        EXPECT_EQ(item->dast()->text(), ava.core().num2lang(k.hands) + ava.core().tr_(messages::dast));
        // The plus sign goes through the number conversion together with the digits, so the
        // expected text has to be built the same way.
        EXPECT_EQ(item->winner_chip()->text(), ava.core().num2lang("+" + QString::number(row.win_chips)));
        EXPECT_EQ(item->chip_lose, row.entry_fee);
    }
    EXPECT_FALSE(ava.core().spinner_full_screen->shown());
}
