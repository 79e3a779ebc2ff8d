// The walkthrough and the table's help pages against a scripted session, on the virtual clock: the
// pages' timings, the practice table that sends nothing and hands back to page 5, the traffic given
// back by every way out, and the pages' wrap-around.
#include <gtest/gtest.h>

#include "core/message_box.h"
#include "core/pnl_mother.h"
#include "core/session_fixture.h"
#include "help/help_install.h"
#include "lobby/lobby.h"
#include "room/table_room.h"
#include "table/hokm_main.h"

namespace kestrelo::testing {
namespace {

// A session against a scripted peer with lobby, room and help installed. The installs come before
// the bootstrap and handshake, so the help's hooks are already set when the start-up answer
// arrives.
struct HelpFixture {
    SessionFixture s;
    HelpPanels* panels = nullptr;
    std::vector<std::string> sent_parts;  // what reached the service since the session began

    explicit HelpFixture(bool with_account = true)
        : s([with_account](const BootstrapServer::Form&) {
              return std::string(R"({"res":0,)") + (with_account ? R"("id":"u1",)" : "") +
                     R"("port":4000,"ip":"127.0.0.1","_v":20,"hokm_table_level":"Beginners,a,b,10,5,90,50"})";
          }) {
        install_lobby(*s.f->scene);
        // The callback gives a new table its help pages, which is why table_help_of finds them at
        // the practice table.
        install_room(s.f->scenes, [](hokm__main& t) { install_table_help(t); });
        panels = install_help(*s.f->scene);
        EXPECT_TRUE(s.bootstrap() && s.handshake());
        // The other half of having no account: the answer above already leaves out the id, and
        // this clears the one held by the core.
        if (!with_account) core().my_id.clear();
        core().set_App_Language(App_Language::English);
        // Takes the start-up traffic away, so a test that drains later looks at what its own steps
        // sent.
        drain();
    }
    mysocket& core() { return s.core(); }
    Help& help() { return panels->help; }
    void frames(double seconds) {
        // The small slack keeps rounding in the running sum from adding a frame: 0.1 seconds gives
        // 3 ticks, not 4.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 30) s.f->loop.tick(1.0 / 30);
    }
    std::vector<std::string> drain() {
        std::vector<std::string> out;
        // A message without a part is kept as an empty string, so it still fails a check that
        // nothing was sent.
        for (auto& j : s.peer->received()) out.push_back(j.value("part", ""));
        return out;
    }
    // Null whenever the current game class is not a hokm table, which the tests use to see that
    // the table has gone.
    hokm__main* table() { return dynamic_cast<hokm__main*>(core().game_current_class); }
    // From the game choice to the practice table, as a player goes.
    void to_practice_table() {
        // Expects the walkthrough to be on page 2. Each wait runs just past the moment the next
        // button becomes usable, because a click before that is ignored and the page would stay.
        help().btn_game()->click();
        frames(8.1);
        help().btn_plus()->click();
        frames(6.5);
        help().btn_create()->click();
        ASSERT_TRUE(s.f->frames_until([&] { return table() != nullptr; }));
    }
};

// Follows the walkthrough from page 2 through the practice table to page 5, checking that the
// traffic stays held and nothing is sent until the last button is clicked.
TEST(Help, TheWalkthroughsTimingsAndItsPracticeTableThatSendsNothing) {
    HelpFixture f;
    mysocket& m = f.core();
    const qint64 coin = m.coin;
    f.help().show();
    EXPECT_TRUE(m.data_in_use);
    EXPECT_EQ(f.help().page(), 2);  // with an account: straight to the game choice, no chips added
    EXPECT_EQ(m.coin, coin);
    EXPECT_TRUE(f.help().hand()->active());

    f.help().btn_game()->click();
    EXPECT_EQ(f.help().page(), 3);
    EXPECT_FALSE(f.help().hand()->active());
    struct Moment {
        double at;  // seconds after the page opened
        bool desc, plus;
    };
    double now = 0;
    for (const Moment& w : {Moment{1.9, false, false}, Moment{2.1, true, false}, Moment{7.9, true, false}, Moment{8.1, true, true}}) {
        // The times count from the opening of the page, so only the difference is run: 1.9, 0.2,
        // 5.8 and 0.2 seconds. The pairs bracket the description at 2 seconds and the plus button
        // at 8.
        f.frames(w.at - now);
        now = w.at;
        EXPECT_EQ(f.help().desc_shown(), w.desc) << w.at;
        EXPECT_EQ(f.help().btn_plus()->interactable(), w.plus) << w.at;
        EXPECT_EQ(f.help().hand()->active(), w.plus) << w.at;
    }
    f.help().btn_plus()->click();
    EXPECT_EQ(f.help().page(), 4);
    f.frames(1.6);
    EXPECT_TRUE(f.help().desc_shown());
    f.frames(1.6);
    // At 3.2 seconds after the page opened pi is below 1 but not yet done. At 6.6 seconds it is 0,
    // and the create button and the hand are on.
    EXPECT_LT(f.help().pi(), 1);
    EXPECT_FALSE(f.help().btn_create()->interactable());  // still scrolling
    // A click on a button that is not interactable must leave the page as it is.
    f.help().btn_create()->click();
    EXPECT_EQ(f.help().page(), 4);
    f.frames(3.4);
    EXPECT_EQ(f.help().pi(), 0);
    EXPECT_TRUE(f.help().btn_create()->interactable());
    EXPECT_TRUE(f.help().hand()->active());

    f.help().btn_create()->click();
    ASSERT_TRUE(f.s.f->frames_until([&] { return f.table() != nullptr; }));
    EXPECT_TRUE(m.data_in_use);  // the practice load keeps the traffic held
    hokm_help* pages = table_help_of(*f.table());
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->shown());
    // The panel is up but its page is held back for 2 seconds, so the check after 2.1 seconds
    // finds it shown.
    EXPECT_FALSE(pages->page_shown());
    f.frames(2.1);
    EXPECT_TRUE(pages->page_shown());
    EXPECT_EQ(pages->index(), 0);
    // Touching the ready switch at the practice table, and a minute of frames (keep-alives, checks).
    if (auto* room = table_room::of(*f.table())) room->ready_touch();
    // About 1800 ticks, long enough for a periodic message to turn up in the drain further down.
    f.frames(60);
    // Six clicks go from index 0 to the last page, 6. The seventh, below, does not wrap because
    // these are practice pages: it unloads the table and leads to page 5.
    for (int i = 0; i < hokm_help::pnl_len; ++i) pages->btn_next_onclick();
    EXPECT_EQ(pages->index(), hokm_help::pnl_len);
    pages->btn_next_onclick();
    ASSERT_TRUE(f.s.f->frames_until([&] { return f.help().page() == 5; }));
    EXPECT_EQ(f.table(), nullptr);
    EXPECT_TRUE(m.data_in_use);
    // The first drain since the fixture was built, so it covers the whole walkthrough, the
    // practice table included.
    EXPECT_TRUE(f.drain().empty());  // nothing left while the walkthrough ran

    f.help().btn_ok_5()->click();
    EXPECT_FALSE(m.data_in_use);
    EXPECT_FALSE(f.help().shown());
    // Exactly one message follows once the traffic is released.
    EXPECT_EQ(f.drain(), (std::vector<std::string>{"s_t_o_u"}));
}

TEST(Help, WithoutAnAccountThePracticeBalanceIsSetNotAddedAndPageFiveStartsTheGuest) {
    HelpFixture f(false);
    mysocket& m = f.core();
    // Starts with a text the hook is not expected to pass, so the last check also fails if the
    // hook is never called.
    QString asked = "not asked";
    m.hooks.new_user_call = [&](const QString& email) { asked = email; };
    // Opened twice because one pass could not tell setting from adding: an added balance would
    // differ on the second.
    for (int i = 0; i < 2; ++i) {
        f.help().show();
        EXPECT_EQ(f.help().page(), 1);
        EXPECT_EQ(m.coin, Help::practice_chips);
        f.help().close();
    }
    f.help().show();
    f.help().btn_ok()->click();
    EXPECT_EQ(f.help().page(), 2);
    f.to_practice_table();
    EXPECT_EQ(m.my_name, "You");
    EXPECT_EQ(m.hokm_level_int, 2);
    hokm_help* pages = table_help_of(*f.table());
    f.frames(2.1);
    // Seven clicks: six to reach the last page and one more to leave the practice table.
    for (int i = 0; i <= hokm_help::pnl_len; ++i) pages->btn_next_onclick();
    ASSERT_TRUE(f.s.f->frames_until([&] { return f.help().page() == 5; }));
    f.help().btn_ok_5()->click();
    EXPECT_EQ(asked, "");
}

TEST(Help, EveryWayOutGivesTheTrafficBack) {
    // A way to leave the walkthrough, and whether it is tried from a page or from the practice
    // table.
    struct Case {
        const char* what;
        std::function<void(HelpFixture&)> leave;
        bool at_practice_table;
    };
    const std::vector<Case> cases = {
        {"the back key on a page", [](HelpFixture& f) { f.core().pnl_mother_GO->back_key(); }, false},
        {"the back key at the practice table", [](HelpFixture& f) { f.core().pnl_mother_GO->back_key(); }, true},
        {"a reconnect's sync", [](HelpFixture& f) { f.core().req_sync(); }, false},
        {"the core's close", [](HelpFixture& f) { f.core().hooks.help_close(); }, true},
    };
    for (const Case& c : cases) {
        HelpFixture f;
        f.help().show();
        if (c.at_practice_table) f.to_practice_table();
        f.frames(0.1);
        c.leave(f);
        // Returns at once when there is no table. Its result is not checked here, since the test
        // for a null table below reports a table that stayed.
        f.s.f->frames_until([&] { return f.table() == nullptr; });
        f.frames(0.2);
        EXPECT_FALSE(f.core().practice) << c.what;
        EXPECT_FALSE(f.help().running()) << c.what;
        EXPECT_FALSE(f.help().shown()) << c.what;
        EXPECT_EQ(f.table(), nullptr) << c.what;
        EXPECT_NE(f.core().input, input_enum::none) << c.what;
        // The traffic flag is checked only while the input is in its data state; a way out may
        // leave it in another state, which merely must not be none.
        if (f.core().input == input_enum::data) {
            EXPECT_FALSE(f.core().data_in_use) << c.what;
        }
    }
}

TEST(Help, TheWalkthroughDoesNotOpenAtATable) {
    HelpFixture f;
    f.help().show();
    f.to_practice_table();
    f.help().close();
    ASSERT_TRUE(f.s.f->frames_until([&] { return f.table() == nullptr; }));
    // A table id marks the user as being at a table, so show() must neither start the walkthrough
    // nor hold the traffic. The practice run before it has been closed completely.
    f.core().table_id = "T1";
    f.help().show();
    EXPECT_FALSE(f.help().running());
    EXPECT_FALSE(f.core().data_in_use);
}

TEST(Help, TheTablesPagesWrapAroundAndCloseOnlyFromTheMenu) {
    HelpFixture f;
    f.help().show();
    f.to_practice_table();
    hokm_help* pages = table_help_of(*f.table());
    pages->hide();
    // Opened this way the page is there at once, without the 2 second wait, and the second next
    // button is off.
    pages->show(false);  // as the table menu opens them
    EXPECT_TRUE(pages->page_shown());
    EXPECT_FALSE(pages->btn_next2()->active());
    EXPECT_EQ(pages->index(), 0);
    pages->btn_previous_onclick();
    // Previous on index 0 wraps to the last page, and the lit indicator moves with it. Next then
    // wraps back to 0.
    EXPECT_EQ(pages->index(), 6);
    EXPECT_EQ(pages->indicators()[6], hokm_help::grey_on);
    EXPECT_EQ(pages->indicators()[0], hokm_help::grey_off);
    EXPECT_EQ(pages->texts(), QStringList{messages::help_hokm_6_1[App_Language::English]});
    pages->btn_next_onclick();
    EXPECT_EQ(pages->index(), 0);
    EXPECT_EQ(pages->texts().size(), 4);
    pages->btn_next_onclick();
    pages->btn_close_onclick();
    EXPECT_FALSE(pages->shown());
    pages->show(false);
    EXPECT_EQ(pages->index(), 1);  // where it was left
    // The same close button that worked a moment ago is now ignored, because show(true) sets
    // from_main.
    pages->show(true);
    pages->btn_close_onclick();
    EXPECT_TRUE(pages->shown());  // the practice table's pages have no close
}

}  // namespace
}  // namespace kestrelo::testing
