/*
 * Runs the core against an in-memory peer in virtual time and checks the input gate, the
 * handshake, the play queue, resending, scene changes, the keep-alive and pausing. Tests that
 * shape the handshake use SessionFixture and call bootstrap() and then handshake() themselves. The
 * others use Live, which has done both and can load a fake table scene. A test pushes messages,
 * ticks some frames, since one step opens one datagram, and then looks at the core's state or at
 * what the peer received.
 */
#include <gtest/gtest.h>

#include "message_box.h"
#include "pnl_games.h"
#include "pnl_mother.h"
#include "join_requests.h"
#include "preference_keys.h"
#include "session_fixture.h"
#include "spinner.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// A table controller that records what the core hands it.
class RecordingTable : public QObject, public game_mother {
public:
    std::vector<std::string> received;  // parts, in order
    std::vector<std::string> lost;
    bool shared_panels = false;
    int hakem_seat = 0;
    void recive_data(const net::receive_Base& j) override { received.push_back(j.part.value_or("")); }
    void init_main(mysocket*, QObject*) override {}
    void req_lose(const std::string& part, std::int64_t, std::int64_t) override { lost.push_back(part); }
    void set_spinner_msg_box(spinner_*, message_Box*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*) override {
        shared_panels = true;
    }
    // The suffix lets a test tell a call with real set from the others: "table_get+real" against
    // plain "y_j_waiting".
    void receive_data(const net::receive_Base& j, const QString&, bool real) override {
        received.push_back(j.part.value_or("") + (real ? "+real" : ""));
    }
    void profile(const std::string&) override {}
    int hakem() const override { return hakem_seat; }
};

// A table scene reduced to what the core looks up: a root named light with the controller below it
// as dir_light. The counter shows how many such scenes exist, so a test can see that one was
// really unloaded.
class TestTableScene : public engine::Scene {
public:
    explicit TestTableScene(int* alive) : engine::Scene("scene_hokm"), alive_(alive) {
        ++*alive_;
        light_.setObjectName("light");
        table_ = new RecordingTable;
        table_->setObjectName("dir_light");
        // Hands ownership to light_, which deletes the controller when the scene goes; table_ is
        // just a pointer to it.
        table_->setParent(&light_);
    }
    ~TestTableScene() override { --*alive_; }
    QObject* root(const std::string& name) override { return name == "light" ? &light_ : nullptr; }
    RecordingTable* table() { return table_; }

private:
    int* alive_;
    QObject light_;
    RecordingTable* table_;
};

// A session past its handshake, in normal traffic, with the fake table scene registered.
struct Live : SessionFixture {
    int scenes_alive = 0;
    // Does not own the scene and is not reset on unload, so table() may be used only while the
    // scene is loaded.
    TestTableScene* last_scene = nullptr;
    Live() {
        f->scenes.register_scene("scene_hokm", [this] {
            auto s = std::make_unique<TestTableScene>(&scenes_alive);
            last_scene = s.get();
            return s;
        });
        EXPECT_TRUE(bootstrap());
        EXPECT_TRUE(handshake());
        // Throws away what the handshake sent, so that a test reads its own requests alone.
        peer->received();
    }
    std::int64_t next = 1;  // personal-stream counter
    // Takes the JSON members without braces and numbers them: the first call with "part":"time"
    // sends counter 1, the next call counter 2. The number is used up even if the gate drops the
    // message.
    void push(const std::string& fields) {
        peer->send("{\"counter\":" + std::to_string(next++) + "," + fields + "}");
    }
    // One tick opens at most one datagram, and a scene change needs further ticks, hence the
    // larger counts in the scene tests.
    void frames(int n = 3) {
        for (int i = 0; i < n; ++i) f->loop.tick(1.0 / 30);
    }
    RecordingTable* table() { return last_scene ? last_scene->table() : nullptr; }
};

}  // namespace

TEST(Dispatch, TheInputGateDropsWhatTheHandshakeStateDoesNotExpect) {
    Live s;
    // In normal traffic a late time reply is dropped (and so is a second sync).
    s.push(R"("part":"time","time":5)");
    s.frames();
    EXPECT_EQ(s.core().input, input_enum::data);
    EXPECT_FALSE(s.core().message->shown());

    // While waiting for the time reply, a sync is dropped.
    s.core().req_time_of_server();
    s.peer->received();
    // The counter is read from the core, because the time message dropped above has used up a
    // number of push() that the core never counted. With the expected counter, it is the gate that
    // must refuse this sync.
    s.peer->send(R"({"part":"sync","counter":)" + std::to_string(s.core().order->counter_dic["0"]) + "}");
    s.frames();
    EXPECT_EQ(s.core().input, input_enum::time);
}

// Half of the 1.2 s round trip is 600 ms, over the limit of 500, so the core must not connect. It
// waits one second and asks again.
TEST(Dispatch, ASlowTimeReplyIsRepeatedAfterASecond) {
    SessionFixture s;
    ASSERT_TRUE(s.bootstrap());
    auto reqs = s.peer->received();
    const std::int64_t cc = reqs.back()["cc"];
    s.f->loop.run_for(1.2);  // the reply takes 1.2 s
    s.peer->send(R"({"part":"time","counter":)" + std::to_string(cc) + R"(,"cc":)" + std::to_string(cc) + R"(,"time":9})");
    s.f->loop.tick(0.02);
    EXPECT_FALSE(s.core().connected);
    // The repeat must not go out at once; it is looked for after another 1.05 s, just past the
    // one-second wait.
    EXPECT_TRUE(s.peer->received().empty());
    s.f->loop.run_for(1.05);
    reqs = s.peer->received();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs.back()["part"], "time");
    // A larger cc shows a new request, not a resend of the first.
    EXPECT_GT(reqs.back()["cc"].get<std::int64_t>(), cc);
}

// The old request is one millisecond past the five minutes (300000 ms) and the young one is a
// second old. Both must survive until the time reply, since ages mean nothing before the core
// knows the server's time.
TEST(Dispatch, JoinRequestsKeepTheirOwnKeysAndAreForgottenFiveMinutesOnAtTheTimeReply) {
    SessionFixture s;
    const qint64 now = 1766462400000LL;
    const QString old_id = "AAAAAAAAAAAAAAAAAAAAAAAA", young = "Bb+/0123456789abcdefghij";
    auto& prefs = s.f->prefs;
    ASSERT_TRUE(join_requests::remember(prefs, old_id, now - 300001));
    ASSERT_TRUE(join_requests::remember(prefs, young, now - 1000));
    ASSERT_TRUE(join_requests::remember(prefs, young, now - 1000)) << "listed once";
    // Ids not of the service's form never reach the store: one would overwrite the user's id, the
    // other split the list.
    prefs.set_string(pref::u_id, "u1");
    for (const char* forged : {"u_id", "a,b", "language", "", "AAAAAAAAAAAAAAAAAAAAAAA,"})
        EXPECT_FALSE(join_requests::remember(prefs, forged, now)) << forged;
    // Checked before the handshake: both ids are listed, the repeated one once, and none of the
    // refused ones.
    EXPECT_EQ(prefs.get_string(pref::table_reqs_join), old_id + "," + young);
    ASSERT_TRUE(s.bootstrap());
    ASSERT_TRUE(s.handshake());
    EXPECT_EQ(prefs.get_string(pref::table_reqs_join), young);
    EXPECT_FALSE(prefs.has_key(join_requests::time_key(old_id)));
    EXPECT_TRUE(join_requests::sent_at(prefs, young).has_value());
    EXPECT_EQ(prefs.get_string(pref::u_id), "u1");
}

TEST(Dispatch, AnAcceptedRequestForgetsItsTableOnly) {
    Live s;
    const QString id = "CCCCCCCCCCCCCCCCCCCCCCCC";
    // Stamped with the core's own time, so the entry is fresh and its disappearance can come only
    // from the accepted request, not from its age.
    join_requests::remember(s.f->prefs, id, s.core().time_get());
    s.push(R"("part":"y_accepted_t_r_j_w","game":"hokm","table_id":"CCCCCCCCCCCCCCCCCCCCCCCC","theme_h_tbl":"1")");
    s.frames(4);
    EXPECT_FALSE(join_requests::sent_at(s.f->prefs, id).has_value());
    EXPECT_EQ(s.f->prefs.get_string(pref::table_reqs_join), "");
    // An accepted "u_id" deletes nothing.
    s.push(R"("part":"y_accepted_t_r_j_w","game":"hokm","table_id":"u_id","theme_h_tbl":"1")");
    s.frames(4);
    EXPECT_TRUE(s.f->prefs.has_key(pref::u_id));
}

// Follows the queue through one deal for seat 0, with the awaited message arriving behind one that
// must wait.
TEST(Dispatch, HokmAsksForTheCardsOnceAndTheQueueFollowsTheAnimations) {
    Live s;
    // Enter a waiting table as seat 0.
    s.push(R"("part":"y_j_waiting","game":"hokm","table_id":"T0000000000000000000000","theme_h_tbl":"1")");
    s.frames(4);
    ASSERT_NE(s.table(), nullptr);
    EXPECT_TRUE(s.table()->shared_panels);
    // The recording table does not act on what it is given, so the test itself sets the table, the
    // seats and the awaited animation. The user in seat 0 is what makes the core ask for cards.
    s.core().table_id = "T0000000000000000000000";
    s.core().players_Id = {s.core().my_id, "b", "c", "d"};
    s.core().game_play_in_use = false;
    s.core().next_animation = animation_list::hokm;

    // "card" waits while the table expects "hokm", and the gate stays open for what is awaited.
    s.push(R"("part":"card","table_id":"T0000000000000000000000")");
    s.frames();
    EXPECT_EQ(s.core().list_game_play.size(), 1u);
    // game_play_run found nothing to play and must have given the flag back; left set, it would
    // hold up the hokm still to come.
    EXPECT_FALSE(s.core().game_play_in_use);
    s.core().game_play_in_use = true;  // the table animates
    s.push(R"("part":"hokm","table_id":"T0000000000000000000000")");
    s.frames();
    EXPECT_EQ(s.core().list_game_play.size(), 2u);  // held until the table's animation is done
    // Does what a real table does when its animation ends. The next frame takes hokm from behind
    // card.
    s.core().game_play_in_use_SET(false);
    s.frames();
    auto sent = s.peer->received();
    // The request went out when hokm arrived; playing it later from the queue must not send a
    // second one.
    ASSERT_EQ(std::count_if(sent.begin(), sent.end(), [](const net::Json& j) { return j["part"] == "get_cards"; }), 1);
    EXPECT_EQ(s.table()->received.back(), "hokm");
    EXPECT_EQ(s.core().next_animation, animation_list::get_cards);
    EXPECT_EQ(s.core().list_game_play.size(), 1u);  // "card" still waits for get_cards

    // A table snapshot while playing (the answer to a session sync) clears the queue and is played at once.
    s.core().input = input_enum::sync;
    s.push(R"("part":"sync_tbl_p","game":"hokm","table_id":"T0000000000000000000000")");
    s.frames(5);
    EXPECT_TRUE(s.core().list_game_play.empty());
}

TEST(Dispatch, SignupResult11RestartsTheResendScheduleSilently) {
    Live s;
    const std::int64_t cc = s.core().get_cc();
    s.core().send_message(net::Request().num("cc", cc).str("part", "signup").open(), cc);
    // Long enough for the resends at about 3 and 6 s, so the count is above 1 before the reply
    // resets it.
    s.f->loop.run_for(7);
    ASSERT_EQ(s.core().transport->requestList.size(), 1u);
    EXPECT_GT(s.core().transport->requestList.front().resend_count, 1);
    s.push(R"("part":"signup","res":11,"signup_cc":)" + std::to_string(cc));
    s.frames();
    EXPECT_EQ(s.core().transport->requestList.front().resend_count, 0);
    EXPECT_FALSE(s.core().message->shown());
    // Without the reset the request, already 7 s old, would be abandoned about 5 s into this run
    // and the connection dropped.
    s.f->loop.run_for(11);  // a fresh 12 s before any abandon
    EXPECT_TRUE(s.core().connected);
}

// Follows one request to its end: sent, resent about every 3 s, and given up about 12 s after the
// first send. The loop covers 14 s so that the loss falls inside it.
TEST(Transport, AnUnansweredRequestIsResentThenAbandonedIntoAReconnect) {
    Live s;
    const std::int64_t cc = s.core().get_cc();
    s.core().send_message(net::Request().num("cc", cc).str("part", "tables").open(), cc);
    int lost_tables = 0;
    // The handler must run once for the request, not once per resend.
    s.core().on_request_lost("tables", [&](int, std::int64_t, std::int64_t) { ++lost_tables; });
    std::vector<double> sends;
    for (int i = 0; i < 30 * 14; ++i) {
        s.f->loop.tick(1.0 / 30);
        for (auto& j : s.peer->received())
            if (j["part"] == "tables") sends.push_back(s.f->loop.clock().time());
    }
    ASSERT_EQ(sends.size(), 4u);  // the send, then resends about 3, 6 and 9 s later
    for (std::size_t i = 1; i < sends.size(); ++i) EXPECT_NEAR(sends[i] - sends[0], 3.0 * i, 1.05) << i;
    EXPECT_EQ(lost_tables, 1);
    EXPECT_FALSE(s.core().connected);
    // Giving up leads straight into a new handshake: the core is waiting for a time reply again.
    EXPECT_EQ(s.core().input, input_enum::time);
    EXPECT_EQ(s.core().message->text()->text(), messages::manager_24[App_Language::Farsi]);
}

// Enters table B while A is still loaded. A's scene has to go before B's counts, and A's message
// counter must go with it, or a later return to A would be ordered against old numbers.
TEST(Scenes, ATableOverATableUnloadsTheFirstAndForgetsItsStream) {
    Live s;
    s.push(R"("part":"table_get","game":"hokm","table_id":"A0000000000000000000000")");
    s.frames(4);
    ASSERT_EQ(s.scenes_alive, 1);
    EXPECT_EQ(s.core().order->counter_dic.at("A0000000000000000000000"), 1);
    EXPECT_EQ(s.table()->received.back(), "table_get+real");
    EXPECT_EQ(s.core().game_current, game_Current::hokm);
    EXPECT_FALSE(s.core().pnl_mother_GO->shown());
    EXPECT_EQ(s.core().message->scene(), SceneId::table);
    // The fake table does not set this, and the core needs it to know which table it is leaving.
    s.core().table_id = "A0000000000000000000000";

    s.push(R"("part":"y_j_waiting","game":"hokm","table_id":"B0000000000000000000000")");
    // More frames than for the first table, as one scene is unloaded and another loaded.
    s.frames(6);
    EXPECT_EQ(s.scenes_alive, 1);
    EXPECT_EQ(s.core().order->counter_dic.count("A0000000000000000000000"), 0u);
    EXPECT_EQ(s.core().order->counter_dic.count("B0000000000000000000000"), 0u);  // left to the table snapshot
    EXPECT_EQ(s.table()->received.back(), "y_j_waiting");

    // Leaving a removed table with an empty message shows no box.
    s.core().table_id = "B0000000000000000000000";
    s.f->loop.tick(0.03);
    // Runs the removal routine directly, with no text to show.
    s.core().routines().start(s.core().y_del_t(s.core().table_id, QString()));
    s.frames(3);
    EXPECT_EQ(s.scenes_alive, 0);
    EXPECT_FALSE(s.core().message->shown());
    EXPECT_TRUE(s.core().pnl_mother_GO->shown());
    EXPECT_EQ(s.core().message->scene(), SceneId::main);
    // Back where the game's tables are reached: with no table list, the games list and its quick play.
    EXPECT_TRUE(s.core().pnl_games->shown());
    EXPECT_EQ(s.core().game_current, game_Current::hokm);
}

// The first click warns a guest and stores t_get; the second stays silent. The creation panel
// opens on both clicks in both cases, so the warning never blocks it.
TEST(Scenes, TheCreateTableWarningIsShownOnceAndOnlyToGuests) {
    for (int guest : {1, 0}) {
        Live s;
        s.core().i_am_guest = guest;
        int opened = 0;
        s.core().hooks.table_creation_open = [&](game_Current) { ++opened; };
        s.core().btn_table_get_on_click();
        EXPECT_EQ(s.core().message->shown(), guest == 1);
        if (guest == 1) {
            EXPECT_EQ(s.core().message->text()->text(), messages::get_table_warn[App_Language::Farsi]);
            EXPECT_EQ(s.core().message->main_pnl()->y(), -325);
        }
        s.core().message->hide();
        s.core().btn_table_get_on_click();
        EXPECT_FALSE(s.core().message->shown());
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(s.f->prefs.get_int(pref::t_get), 1);
    }
}

// Counted from the first beat, 600 s hold beats at 0, 45 and so on up to 540, which makes 13. The
// ones near 225 and 270 fall while help is open, so the beat near 180 is followed by one near 315,
// a gap of 135.
TEST(KeepAlive, EveryFortyFiveSecondsForTenMinutesSkippedWhileHelpIsOpen) {
    Live s;
    bool help = false;
    s.core().hooks.help_shown = [&] { return help; };
    std::vector<double> beats;
    for (int i = 0; i < 30 * 600; ++i) {
        help = s.f->loop.clock().time() > 200 && s.f->loop.clock().time() < 300;
        s.f->loop.tick(1.0 / 30);
        // Reading the peer in each frame gives every beat its own time and lets the answer go out
        // well before the request would be abandoned.
        for (auto& j : s.peer->received()) {
            if (j["part"] != "i_am_be") continue;
            beats.push_back(s.f->loop.clock().time());
            // The service acknowledges, so nothing is abandoned.
            s.push(R"("part":"none","cc":)" + std::to_string(j["cc"].get<std::int64_t>()));
        }
    }
    ASSERT_GE(beats.size(), 10u);
    for (std::size_t i = 1; i < beats.size(); ++i) {
        const double gap = beats[i] - beats[i - 1];
        EXPECT_TRUE(std::abs(gap - 45) < 0.1 || std::abs(gap - 135) < 0.1 || std::abs(gap - 90) < 0.1) << gap;
    }
    for (double t : beats) EXPECT_FALSE(t > 200 && t < 300) << t;
    EXPECT_EQ(beats.size(), 13u - 2u);  // 13 beats in 600 s, two of them fell while help was open
}

// After 40 s the old session is not simply resumed: the core shows the wait, counts as
// disconnected and asks for the time first. Completing the handshake must also take the message
// away.
TEST(Pause, ALongPauseShowsTheWaitAndEndsInANewHandshake) {
    Live s;
    s.core().on_pause(true);
    s.f->loop.run_for(40);
    s.core().on_pause(false);
    s.frames(3);
    EXPECT_EQ(s.core().message->text()->text(), messages::manager_24[App_Language::Farsi]);
    EXPECT_FALSE(s.core().connected);
    EXPECT_EQ(s.core().input, input_enum::time);
    ASSERT_TRUE(s.handshake());  // the time request went out, then the sync
    EXPECT_FALSE(s.core().message->shown());
}

TEST(Dispatch, ThemeTextsOfAnotherFormOrOutOfRangeAreTakenAsAbsent) {
    // The texts sent for the user's and the table's theme, and what the core should hold
    // afterwards; an empty string means refused.
    struct Case {
        const char* own;
        const char* table;
        const char* own_kept;
        const char* table_kept;
    };
    const Case cases[] = {
        {"0050010007", "0621135171", "0050010007", "0621135171"},
        {"9990000000", "0630000000", "", ""},  // ten digits, positions past their lists
        {"00500100", "0000000172", "", ""},
        {"0001136000", "x", "", ""},
    };
    for (const Case& c : cases) {
        // A new session for each case, so that a theme kept from the case before cannot hide a
        // refusal.
        SessionFixture s;
        ASSERT_TRUE(s.bootstrap());
        ASSERT_TRUE(s.handshake(std::string(R"(,"theme_h":")") + c.own + R"(","theme_h_tbl":")" + c.table + "\""));
        EXPECT_EQ(s.core().theme, c.own_kept) << c.own;
        EXPECT_EQ(s.core().theme_tbl, c.table_kept) << c.table;
    }
    // The answer to the user's own "43": its value is the user's theme, refused or not.
    Live s;
    // There is no sender, so the value is taken as the user's own theme. The handler does not look
    // at res: the form of val alone decides, as the second message with res 0 shows.
    s.push(R"("part":"71","res":1,"val":"9990000000")");
    s.frames();
    EXPECT_EQ(s.core().theme, "");
    s.push(R"("part":"71","res":0,"val":"0050010007")");
    s.frames();
    EXPECT_EQ(s.core().theme, "0050010007");
    // A join entry's table theme.
    s.push(R"("part":"y_j_waiting","game":"hokm","table_id":"T0000000000000000000000","theme_h_tbl":"0001136000")");
    // The theme of a table entry passes the same check as one from a sync.
    s.frames(4);
    EXPECT_EQ(s.core().theme_tbl, "");
}
