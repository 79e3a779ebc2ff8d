// The rules and information panels at a table: filled from every rule set the table takes, editable
// only as the role allows, their requests, and always showing what the service last sent: a
// refused or lost edit puts it back, a broadcast change replaces it and empties the ready list.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "room_fixture.h"

namespace kestrelo::testing {
namespace {

struct RulesFixture : RoomFixture {
    RulesFixture() { core().set_App_Language(App_Language::English); }
    hokm_Rules_pnl& rules() { return room.rules_panel(); }
    hokm_info_Pnl& info() { return room.info_panel(); }
    // A waiting table with rules away from the defaults.
    void enter(const std::string& host) {
        // u_b starts on the ready list, with the ace rule off and stake row 1, so the rules
        // delivered below agree with the snapshot on both.
        enter_waiting(host, five(), {"u_b"}, false, 1);
        nlohmann::json r = {{"dast_count", 5}, {"timeg", 22}, {"min_level", 4}, {"join_state", 1}, {"title", "Ours"},
                            {"desc", "a \"quoted\" \\ text"}, {"sna", true}, {"koot_d6", true}, {"_6655", false}, {"r", false},
                            {"level", 1}};
        deliver("t_info", r, host);
        deliver("rules", r, host);
        // Drops whatever was sent while entering, so that sent() finds only requests made by the
        // test itself.
        core().transport->requestList.clear();
    }
    // The menu of the user's own icon, and one of its buttons.
    void press(ui::Button* (main_Menu::*button)()) {
        // The menu is set up for the user's own icon before the click, as it would be when opened
        // from the users list.
        menu().init("u_me", pro_State::i_in_users_list, nullptr);
        (menu().*button)()->click();
    }
    // What the rules panel displays, in comparable form. The three numbers are dropdown positions,
    // not the rule values themselves.
    struct Shown {
        int level, dast, time;
        bool sna, koot, _6655, ace, custom;
        bool operator==(const Shown&) const = default;
    };
    Shown shown_rules() {
        auto& p = rules();
        return {p.drp_level()->value(), p.drp_dast_count()->value(), p.drp_time()->value(), p.tgl_sna()->is_on(),
                p.tgl_koot_d6()->is_on(), p.tgl_6655()->is_on(), p.tgl_ace()->is_on(), p.tgl_custom()->is_on()};
    }
};

// The rules from enter() as the panel shows them: level 1 is position 1, dast_count 5 is position
// 4 (counting from 1), and timeg 22 is position 12 (counting from 10). The flags follow in the
// order sna, koot_d6, _6655, ace and custom; ace is off because r is false.
const RulesFixture::Shown kReceived{1, 4, 12, true, true, false, false, true};

// Being host opens both panels for editing, but a running game locks the rules and leaves the
// information editable. A member can edit neither, yet sees the same values as the host.
TEST(TablePanels, EditableOnlyAsTheRoleAllows) {
    struct Case {
        const char* what;
        std::string host;
        bool playing;
        bool rules_editable, info_editable;
    };
    const std::vector<Case> cases = {
        {"the host, waiting", "u_me", false, true, true},
        {"the host, a game running", "u_me", true, false, true},
        {"a member", "u_b", false, false, false},
    };
    for (const Case& c : cases) {
        RulesFixture f;
        f.enter(c.host);
        // Set after entering and before the click, so the panel is opened with the game state of
        // this case.
        f.core().is_playing = c.playing;
        f.press(&main_Menu::btn_rule);
        EXPECT_TRUE(f.rules().shown()) << c.what;
        EXPECT_EQ(f.rules().editable(), c.rules_editable) << c.what;
        EXPECT_EQ(f.rules().btn_ok()->active(), c.rules_editable) << c.what;
        // OK and Close exclude each other: a panel that can't be edited offers only Close.
        EXPECT_EQ(f.rules().btn_close()->active(), !c.rules_editable) << c.what;
        f.rules().hide();
        f.press(&main_Menu::btn_table_specification);
        EXPECT_EQ(f.info().editable(), c.info_editable) << c.what;
        EXPECT_EQ(f.info().inp_title()->interactable(), c.info_editable) << c.what;
        EXPECT_EQ(f.shown_rules(), kReceived) << c.what;
        EXPECT_EQ(f.info().inp_title()->text(), "Ours");
        EXPECT_EQ(f.info().inp_desc()->text(), "a \"quoted\" \\ text");
        // The minimum level counts from 1, so level 4 is at position 3.
        EXPECT_EQ(f.info().drp_min_level()->value(), 3);
        EXPECT_EQ(f.info().drp_join_state()->value(), 1);
    }
}

// Both ways an edit can fail are run on a new fixture each: a refusal delivered as rules1, and a
// loss reported through req_lose. Either must bring back the received values without the panel
// being opened again.
TEST(TablePanels, ARefusedOrLostEditShowsTheLastRulesReceivedAgain) {
    for (const char* outcome : {"rules1", "lost"}) {
        RulesFixture f;
        f.enter("u_me");
        f.press(&main_Menu::btn_rule);
        // Position 0 stands for dast_count 1 and time 10, which the request must carry; the flip
        // turns ace from off to on, sent as r = 1.
        f.rules().drp_dast_count()->choose(0);
        f.rules().drp_time()->choose(0);
        f.rules().tgl_ace()->flip();
        f.rules().btn_ok_onclick();
        EXPECT_FALSE(f.rules().shown());
        const auto sent = f.sent("rules");
        ASSERT_EQ(sent.size(), 1u) << outcome;
        // The comparison covers the order of the members as well as their names, since the request
        // is parsed into ordered JSON.
        EXPECT_EQ(RoomFixture::keys(sent[0]), (std::vector<std::string>{"cc", "level", "dast_count", "time", "sna", "koot_d6",
                                                                      "_6655", "r", "table_id", "part"}));
        EXPECT_EQ(sent[0]["dast_count"], 1);
        EXPECT_EQ(sent[0]["time"], 10);
        EXPECT_EQ(sent[0]["r"], 1);
        if (std::string(outcome) == "rules1") {
            f.deliver("rules1");
            EXPECT_TRUE(f.message_shows(messages::hokm_12));
        } else {
            // The counter is taken from the request just sent, so the loss is reported for that
            // very edit.
            f.table.req_lose("rules", 0, sent[0]["cc"]);
        }
        EXPECT_EQ(f.shown_rules(), kReceived) << outcome;
        // Opening the panel again must not bring back the abandoned choices either.
        f.press(&main_Menu::btn_rule);
        EXPECT_EQ(f.shown_rules(), kReceived) << outcome << ": opened again";
    }
    RulesFixture f;
    f.enter("u_me");
    f.press(&main_Menu::btn_table_specification);
    f.info().inp_title()->edit("Refused name");
    f.info().drp_join_state()->choose(2);
    f.info().btn_set_info_onclick();
    const auto sent = f.sent("t_info");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(RoomFixture::keys(sent[0]),
              (std::vector<std::string>{"cc", "title", "desc", "min_level", "join_state", "table_id", "part"}));
    // The minimum level was not touched: position 3 goes out as level 4, the value that was
    // received.
    EXPECT_EQ(sent[0]["min_level"], 4);
    f.deliver("t_info1");
    EXPECT_TRUE(f.message_shows(messages::hokm_14));
    EXPECT_EQ(f.info().inp_title()->text(), "Ours");
    EXPECT_EQ(f.info().drp_join_state()->value(), 1);
}

// Here u_b hosts and the local user is a member, so the change arrives from someone else and is
// not an answer to a request of his own.
TEST(TablePanels, ABroadcastChangeGoesToTheTableFirstThenThePanelsAndEmptiesTheReadyList) {
    RulesFixture f;
    f.enter("u_b");
    f.deliver("ready", {{"val", 1}}, "u_c");
    // These are icons, not ready users: the rules delivered in enter() have already cleared u_b,
    // which leaves the unready u_me and the new u_c.
    ASSERT_EQ(f.ready_ids().size(), 2);
    f.deliver("rules", {{"dast_count", 7}, {"timeg", 30}, {"sna", false}, {"koot_d6", false}, {"_6655", true}, {"r", true},
                        {"level", 0}}, "u_b");
    EXPECT_EQ(f.table.rules.dast_count, 7);
    EXPECT_EQ(f.table.rules.timeg, 30);
    EXPECT_TRUE(f.table.rules.r);
    // dast_count 7 gives position 6 and timeg 30 gives position 20; ace follows r and is now on.
    EXPECT_EQ(f.shown_rules(), (RulesFixture::Shown{0, 6, 20, false, false, true, true, false}));
    // An emptied list still holds the local user's icon, in the not-ready colours.
    EXPECT_EQ(f.ready_ids(), QStringList{"u_me"});
    EXPECT_FALSE(f.ready().get_me_status());
    EXPECT_EQ(f.info().inp_title()->text(), "Ours") << "a rules change keeps the information";
}

TEST(TablePanels, ANewTableShowsTheCreatorsMinimumLevel) {
    RulesFixture f;
    hokm::hokm_Rules_Info chosen;
    chosen.min_level = 6;
    chosen.title = "Mine";
    net::receive_Base answer;
    answer.part = "table_get";
    // The answer holds no rules, so the minimum level can only come from the rules text passed
    // beside it.
    answer.data = R"({"part":"table_get","table_id":"t1","key":"a2VzdHJlbG8tZGVtby10YWJsZS1rZXktMzItYnl0ZXM="})";
    f.table.receive_data(answer, QString::fromStdString(hokm::rules_text(chosen)), true);
    EXPECT_EQ(f.table.rules.min_level, 6);
    EXPECT_EQ(f.info().drp_min_level()->value(), 5);
    f.press(&main_Menu::btn_table_specification);
    // The caption is checked besides the position: position 5 must read as card level 6 in the
    // chosen language.
    EXPECT_EQ(f.info().drp_min_level()->caption()->text(), f.core().num2lang(mysocket::card_level(6)));
}

}  // namespace
}  // namespace kestrelo::testing
