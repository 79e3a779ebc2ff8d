/*
 * Plays quick play and the free-games list against a scripted server. A click or a direct call
 * makes the core queue a request, a tick lets it go out, sent() collects what arrived under one
 * part name, and answer() plays a reply whose res code moves the panel on. The tests advance time
 * through the fixture's loop, so the keep-alive interval and the notices' durations are checked by
 * stepping just short of them and then just past them. A fixture has to be connected before quick
 * play can be started.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "core/game_mother.h"
#include "core/pnl_games.h"
#include "core/pnl_mother.h"
#include "lobby_fixture.h"

using namespace kestrelo;
using namespace kestrelo::testing;

namespace {

// Starts quick play from the games list and lets the request go out.
std::vector<net::Json> start(LobbyFixture& t) {
    t.core().pnl_games->btn_qplay()->click();
    // The click only queues the request; without a frame the peer would have received nothing yet.
    t.loop().tick(0.02);
    return t.sent("qplay");
}

// Seconds of frames, acknowledging whatever the core sends so nothing is abandoned; returns the
// keep-alives sent meanwhile.
int keep_alives_during(LobbyFixture& t, double seconds) {
    // Counts what arrives in each short step, relying on received() handing over just the messages
    // that came since the previous call; otherwise one keep-alive would be counted again in later
    // steps.
    int n = 0;
    const double end = t.loop().clock().time() + seconds;
    // The small tolerance keeps a rounding remainder from adding one more, almost empty step.
    while (t.loop().clock().time() < end - 1e-6) {
        // The last step is shortened to end on time: 3.9 s is fifteen steps of 0.25 s and one of
        // 0.15 s.
        t.loop().run_for(std::min(0.25, end - t.loop().clock().time()));
        for (auto& j : t.peer().received()) {
            if (j.value("part", "") == "my_cc") ++n;
            // The reply repeats the cc of the message, which marks it as answered, under a part
            // that no flow here uses, so the panel does not react to it.
            t.answer(R"("part":"none","cc":)" + std::to_string(j.value("cc", 0)));
        }
    }
    return n;
}

}  // namespace

// The fee is that of the first row of the sample stakes. 49 and 50 chips stand on either side of
// the limit: one chip short sends nothing and shows a notice without buttons, the exact fee is
// enough. English is chosen first because the texts are compared as literals.
TEST(QuickPlay, TooFewChipsForTheBeginnersFeeStopsBeforeAsking) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    t.core().set_App_Language(App_Language::English);
    t.core().coin = 49;  // the beginners' fee is 50
    EXPECT_TRUE(start(t).empty());
    EXPECT_FALSE(t.qplay().shown());
    EXPECT_EQ(t.message(), "Not enough chips");
    EXPECT_FALSE(t.core().message->button_row()->active());

    t.core().coin = 50;
    const auto asked = start(t);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["game"], "hokm");
    EXPECT_TRUE(t.qplay().shown());
    // Before the first answer there is no place in the queue to give up, so Cancel is shown but
    // untouchable, and the count already includes the user.
    EXPECT_FALSE(t.qplay().cancel()->interactable());
    EXPECT_EQ(t.qplay().count()->text(), "1 player");
    EXPECT_EQ(t.qplay().searching()->text(), "Finding players...");
}

// Compares the start of the raw text, since a parsed object would not show the order of the
// members. The prefix stops at "t" because its value changes from run to run.
TEST(QuickPlay, RequestsCarryTheirMembersInOrder) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    t.core().pnl_games->btn_qplay()->click();
    t.core().pnl_games->btn_free_games()->click();
    t.loop().tick(0.02);
    // The plaintext of each request, as sent (the transport adds "t").
    std::vector<std::string> texts;
    for (const auto& r : t.core().transport->requestList) texts.push_back(r.message_json);
    auto has_prefix = [&](const std::string& p) {
        return std::any_of(texts.begin(), texts.end(), [&](const std::string& s) { return s.find(p) == 0; });
    };
    // The two clicks take consecutive numbers, so the last request (the list) has cc and the
    // quick-play request before it has cc - 1.
    const std::int64_t cc = t.core().transport->requestList.back().cc;
    EXPECT_TRUE(has_prefix(R"({"cc":)" + std::to_string(cc - 1) + R"(,"game":"hokm","part":"qplay","t":)"));
    // No language is chosen in this test, so 3 is the one the fixture starts with; the free-games
    // test gets 2 after choosing Persian.
    EXPECT_TRUE(has_prefix(R"({"cc":)" + std::to_string(cc) + R"(,"part":"fglist","lang":3,"t":)"));

    t.answer(R"("part":"qplay","res":1,"count":1)");
    // Just past the 4 s interval: one keep-alive takes cc + 1, which leaves cc + 2 for the cancel
    // that follows.
    t.loop().run_for(4.1);
    t.qplay().btn_cancel_OnClick();
    texts.clear();
    for (const auto& r : t.core().transport->requestList) texts.push_back(r.message_json);
    EXPECT_TRUE(has_prefix(R"({"cc":)" + std::to_string(cc + 1) + R"(,"part":"my_cc","t":)"));
    EXPECT_TRUE(has_prefix(R"({"cc":)" + std::to_string(cc + 2) + R"(,"game":"hokm","part":"qplay_cancel","t":)"));
}

// The first accepted cancel makes the button untouchable, so the second click and the back key add
// nothing. The panel stays up meanwhile, and it still takes the back key rather than letting it
// through to the quit question.
TEST(QuickPlay, CancelTwiceSendsOneCancelNamingHokmAndTheBackKeyIsCancel) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    start(t);
    // Called directly instead of through the button, so the method itself has to refuse while
    // Cancel is untouchable.
    t.qplay().btn_cancel_OnClick();  // not touchable before the queue answers
    t.loop().tick(0.02);
    EXPECT_TRUE(t.sent("qplay_cancel").empty());

    t.answer(R"("part":"qplay","res":1,"count":1)");
    EXPECT_TRUE(t.qplay().cancel()->interactable());
    t.qplay().cancel()->click();
    t.qplay().cancel()->click();
    t.core().pnl_mother_GO->back_key();
    t.loop().tick(0.02);
    t.loop().tick(0.02);
    const auto cancels = t.sent("qplay_cancel");
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(cancels[0]["game"], "hokm");
    EXPECT_TRUE(t.qplay().shown());  // until the server takes the user out
    EXPECT_FALSE(t.core().message->shown());  // the back key did not reach the quit question

    // With Cancel touchable again (a resumed search), the back key cancels.
    t.qplay().call_in_sync();
    t.core().pnl_mother_GO->back_key();
    t.loop().tick(0.02);
    // One, not two: the earlier cancel was already collected by the previous call of sent().
    EXPECT_EQ(t.sent("qplay_cancel").size(), 1u);
}

// English changes the noun with the number, while Persian keeps the same word for 1 and 3 and
// changes the digits. res 6 carries a new count for a search that goes on.
TEST(QuickPlay, PlayersGatheredInTheSingularAndPlural) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    for (App_Language lang : {App_Language::English, App_Language::Farsi}) {
        t.core().set_App_Language(lang);
        start(t);
        t.answer(R"("part":"qplay","res":6,"count":1)");
        EXPECT_EQ(t.qplay().count()->text(), lang == App_Language::English ? QString("1 player") : QStringLiteral("۱ بازیکن"));
        t.answer(R"("part":"qplay","res":6,"count":3)");
        EXPECT_EQ(t.qplay().count()->text(), lang == App_Language::English ? QString("3 players") : QStringLiteral("۳ بازیکن"));
        EXPECT_EQ(t.qplay().searching()->text(), t.tr(messages::finding_players));
        // Closes the search, so that the next language begins from a hidden panel.
        t.answer(R"("part":"qplay","res":3)");
        EXPECT_FALSE(t.qplay().shown());
    }
}

// Each way of leaving runs on a fresh fixture, and the keep-alive must first be seen running;
// otherwise the silence after stopping would prove nothing.
TEST(QuickPlay, KeepAliveEveryFourSecondsUntilHiddenOrOutOfTheQueue) {
    struct Case {
        const char* name;
        std::function<void(LobbyFixture&)> stop;
    };
    // The first two endings come from the server, the other two from the client itself.
    const Case cases[] = {
        {"res 3", [](LobbyFixture& t) { t.answer(R"("part":"qplay","res":3)"); }},
        {"res 5", [](LobbyFixture& t) { t.answer(R"("part":"qplay","res":5)"); }},
        {"hide", [](LobbyFixture& t) { t.qplay().hide(); }},
        {"every panel hidden", [](LobbyFixture& t) { t.core().all_pnls_hide(); }},
    };
    for (const Case& c : cases) {
        LobbyFixture t;
        ASSERT_TRUE(t.connect());
        start(t);
        // 9 s covers two whole intervals, so a keep-alive started by the request instead of by the
        // answer would show up here.
        EXPECT_EQ(keep_alives_during(t, 9), 0) << c.name << ": none before the queue answers";
        t.answer(R"("part":"qplay","res":1,"count":1)");
        EXPECT_EQ(keep_alives_during(t, 3.9), 0) << c.name;
        // 3.9 s and 0.2 s make 4.1 s since the answer, just past the first one.
        EXPECT_EQ(keep_alives_during(t, 0.2), 1) << c.name << ": the first at 4 s";
        // From 4.1 s to 12.1 s, which takes in the ones due at 8 s and 12 s.
        EXPECT_EQ(keep_alives_during(t, 8), 2) << c.name;
        // res 6 restarts the wait.
        t.loop().run_for(3);
        t.answer(R"("part":"qplay","res":6,"count":2)");
        // The answer came at about 15.1 s. Without the restart a keep-alive would be due at 16 s,
        // inside this stretch; with it the next one is due at about 19.1 s, inside the 1 s that
        // follows.
        EXPECT_EQ(keep_alives_during(t, 3.5), 0) << c.name;
        EXPECT_EQ(keep_alives_during(t, 1), 1) << c.name;
        c.stop(t);
        EXPECT_FALSE(t.qplay().shown()) << c.name;
        EXPECT_FALSE(t.qplay().keep_alive_running()) << c.name;
        // Three intervals long, so a loop that was merely delayed would be caught too.
        EXPECT_EQ(keep_alives_during(t, 12), 0) << c.name;
    }
}

TEST(QuickPlay, RefusalsCloseThePanelWithTheirNotices) {
    struct Case {
        int res;
        const Text& text;
        double seconds;
    };
    const Case cases[] = {{4, messages::not_enough_coins, 4}, {8, messages::qplay_inactive, 4}};
    for (const Case& c : cases) {
        LobbyFixture t;
        ASSERT_TRUE(t.connect());
        start(t);
        t.answer(R"("part":"qplay","res":)" + std::to_string(c.res));
        EXPECT_FALSE(t.qplay().shown()) << c.res;
        EXPECT_EQ(t.message(), t.tr(c.text)) << c.res;
        EXPECT_FALSE(t.core().message->button_row()->active()) << c.res;
        // Looks at 3.8 s and again at 4.2 s, either side of the 4 s the notice stays.
        t.loop().run_for(c.seconds - 0.2);
        EXPECT_TRUE(t.core().message->shown()) << c.res;
        t.loop().run_for(0.4);
        EXPECT_FALSE(t.core().message->shown()) << c.res;
    }
    // Codes the flow does not list change nothing.
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    start(t);
    t.answer(R"("part":"qplay","res":2)");
    // 7 as a number is the code that opens the table; as a string it must not be taken for it.
    t.answer(R"("part":"qplay","res":"7")");
    EXPECT_TRUE(t.qplay().shown());
    EXPECT_FALSE(t.core().message->shown());
}

TEST(QuickPlay, ALostRequestShowsTheNetworkMessageForThreeSeconds) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    t.core().set_App_Language(App_Language::English);
    start(t);
    // Nothing answers: resent, then abandoned about 12 s later; the clean-up runs inside the reconnect.
    t.loop().run_for(13);
    EXPECT_FALSE(t.qplay().shown());
    EXPECT_EQ(t.message(), "Network error.. try again");
    EXPECT_TRUE(t.core().spinner_full_screen->shown());  // reconnecting
    EXPECT_EQ(t.core().input, input_enum::time);
    // The clean-up itself: hide and the network message without buttons for 3 s.
    t.qplay().call_in_sync();
    // The sync above has opened the panel and started the keep-alive again, so there is something
    // for the clean-up to stop.
    t.qplay().req_lose();
    EXPECT_FALSE(t.qplay().shown());
    EXPECT_FALSE(t.qplay().keep_alive_running());
    EXPECT_EQ(t.message(), "Network error.. try again");
    EXPECT_FALSE(t.core().message->button_row()->active());
    // 2.8 s and then 3.2 s, either side of the 3 s the message stays.
    t.loop().run_for(2.8);
    EXPECT_TRUE(t.core().message->shown());
    t.loop().run_for(0.4);
    EXPECT_FALSE(t.core().message->shown());
}

// The extra member of the sync answer says the user is still queued. The panel then opens as if
// the queue had answered: Cancel is touchable at once and the first keep-alive follows after 4 s.
TEST(QuickPlay, ASyncWhileQueuedResumesTheSearch) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect(R"(,"qplay":1)"));
    EXPECT_TRUE(t.qplay().shown());
    EXPECT_TRUE(t.qplay().cancel()->interactable());
    EXPECT_EQ(t.qplay().count()->text(), t.core().num2lang(1) + " " + t.tr(messages::player));
    EXPECT_TRUE(t.qplay().keep_alive_running());
    EXPECT_EQ(keep_alives_during(t, 4.2), 1);
}

namespace {
// A table scene whose controller only records what it is handed.
struct RecordingTable : QObject, game_mother {
    std::vector<net::receive_Base> got;
    // Spelled differently from receive_data below, which has more parameters and records nothing;
    // the table message is expected through this one.
    void recive_data(const net::receive_Base& json) override { got.push_back(json); }
    void init_main(mysocket*, QObject*) override {}
    void req_lose(const std::string&, std::int64_t, std::int64_t) override {}
    void set_spinner_msg_box(spinner_*, message_Box*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*, Panel*) override {}
    void receive_data(const net::receive_Base&, const QString&, bool) override {}
    void profile(const std::string&) override {}
    int hakem() const override { return 0; }
};
// Offers the table as a child named "dir_light" under the root named "light"; any other root name
// gives null.
struct RecordingScene : engine::Scene {
    QObject light;
    RecordingTable* table = new RecordingTable;
    // The scene is made inside the factory, so the test has no handle of its own and reaches the
    // table through this pointer. It is valid only while the scene lives.
    static inline RecordingTable* last = nullptr;
    RecordingScene() : engine::Scene("scene_hokm") {
        table->setObjectName("dir_light");
        // The parent owns the table from here on and deletes it together with the scene, which is
        // why it is made with new.
        table->setParent(&light);
        last = table;
    }
    QObject* root(const std::string& name) override { return name == "light" ? &light : nullptr; }
};
}  // namespace

TEST(QuickPlay, TableReadyOpensTheTableWithTheQuickPlayThemeAndTheMessage) {
    LobbyFixture t;
    t.s.f->scenes.register_scene("scene_hokm", [] { return std::make_unique<RecordingScene>(); });
    ASSERT_TRUE(t.connect());
    start(t);
    t.answer(R"("part":"qplay","res":1,"count":1)");
    t.answer(R"("part":"qplay","res":7,"game":"hokm","table_id":"T1","players":["u1","u2","u3","u4"])");
    // A few frames for the scene to load and be handed the message.
    t.loop().run_for(0.2);
    EXPECT_FALSE(t.qplay().shown());
    EXPECT_FALSE(t.qplay().keep_alive_running());
    EXPECT_EQ(t.core().theme_tbl, "0091009014");
    ASSERT_NE(t.core().scenes().loaded(), nullptr);
    EXPECT_EQ(t.core().scenes().loaded()->name(), "scene_hokm");
    EXPECT_EQ(t.core().game_current, game_Current::hokm);
    // Exactly one message, and checked with ASSERT because the next line reads element 0.
    ASSERT_EQ(RecordingScene::last->got.size(), 1u);
    const net::receive_Base& opened = RecordingScene::last->got[0];
    EXPECT_EQ(opened.part.value_or(""), "qplay");
    EXPECT_NE(opened.data.value_or("").find(R"("players":["u1","u2","u3","u4"])"), std::string::npos);
    EXPECT_TRUE(t.lobby->pnl_level.level_score()->active());  // the level bar came along
}

// The numbers come in fives per title: hands, winner's score, loser's score, winner's chips,
// loser's chips. Row B is 5, 20, 10, 450, 250 and shows as 5 hands, +20, -10, +450 and -250, while
// chip_lose keeps the plain 250.
TEST(FreeGames, ThreeTitlesAndFifteenNumbersShowThreeRowsThatLeadToTablesOfTheirHands) {
    LobbyFixture t;
    ASSERT_TRUE(t.connect());
    t.core().set_App_Language(App_Language::Persian);
    t.core().pnl_games->btn_free_games()->click();
    t.loop().tick(0.02);
    const auto asked = t.sent("fglist");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["lang"], 2);
    EXPECT_TRUE(t.core().spinner_full_screen->shown());

    t.answer(R"("part":"fglist","titles":["A","B","C"],"items":[7,10,5,90,50, 5,20,10,450,250, 3,40,20,1800,1000])");
    FreeGames& fg = t.lobby->free_games;
    EXPECT_TRUE(fg.shown());
    EXPECT_FALSE(t.core().spinner_full_screen->shown());
    ASSERT_EQ(fg.rows().size(), 3);
    auto* b = qobject_cast<FreeGameItem*>(fg.rows()[1]);
    EXPECT_EQ(b->index, 1);
    EXPECT_EQ(b->chip_lose, 250);
    EXPECT_EQ(b->title()->text(), "B");
    EXPECT_EQ(b->dast()->text(), QStringLiteral("۵ دست"));
    EXPECT_EQ(b->winner_score()->text(), QStringLiteral("+۲۰"));
    EXPECT_EQ(b->loser_score()->text(), QStringLiteral("-۱۰"));
    EXPECT_EQ(b->winner_chip()->text(), QStringLiteral("+۴۵۰"));
    EXPECT_EQ(b->loser_chip()->text(), QStringLiteral("-۲۵۰"));
    EXPECT_EQ(qobject_cast<FreeGameItem*>(fg.rows()[2])->dast()->text(), QStringLiteral("۳ دست"));
    // A kind leads to a table of its hands: the creation form, preset (a registered user sees no warning).
    t.core().i_am_guest = 0;
    b->touch();
    EXPECT_FALSE(fg.shown());
    EXPECT_TRUE(t.lobby->hokm_get_table.shown());
    // The form holds a list position, not the number itself; selected() turns position 4 back into
    // 5 hands.
    EXPECT_EQ(t.lobby->hokm_get_table.selected().dast_count, 5);
    EXPECT_TRUE(t.lobby->pnl_tables.shown());
    t.lobby->hokm_get_table.btn_Cancel_OnClick();
    t.core().pnl_games->btn_free_games()->click();

    // A new answer replaces the rows; numbers short of a whole row drop that row.
    t.answer(R"("part":"fglist","titles":["A","B"],"items":[7,10,5,90,50,1,2])");
    // Seven numbers fill one row and leave two over, so title B gets no row.
    EXPECT_EQ(fg.rows().size(), 1);
    t.answer(R"("part":"fglist","titles":"x","items":{"Items":[]})");
    // Titles and items of the wrong type count as an empty list, and the row of the previous
    // answer does not stay behind.
    EXPECT_EQ(fg.rows().size(), 0);
    fg.cancel()->click();
    EXPECT_FALSE(fg.shown());
}
