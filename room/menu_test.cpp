// The table menu: what it offers for each role and icon (the rules and the table's information on
// one's own icon, which the room opens), the host's ways to start a game, the
// questions before removing, leaving, banning and handing over, and the mute toggles, which a
// server-set state never turns into a request.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "room_fixture.h"

namespace kestrelo::testing {
namespace {

using Names = std::set<std::string>;

// Puts the room into a given role and state for the menu tests. at_table writes the core's game
// fields directly after enter_waiting, so a "running" game here is just is_playing, the four seats
// and the user's role, without a start message from the service.
struct MenuFixture : RoomFixture {
    using RoomFixture::RoomFixture;
    // The table waiting with five members, `host` hosting; or a game running with u_me, u_b, u_c,
    // u_d seated (u_me seated when `me_plays`).
    void at_table(const std::string& host, bool playing, bool me_plays = true) {
        enter_waiting(host, five());
        if (!playing) return;
        mysocket& c = core();
        c.is_playing = true;
        c.players_Id = me_plays ? std::array<QString, 4>{"u_me", "u_b", "u_c", "u_d"}
                                : std::array<QString, 4>{"u_b", "u_c", "u_d", "u_e"};
        // enter_waiting has set the waiting role, and a seat raises it: host becomes host_player,
        // anything else becomes player. With me_plays false the role stays, which gives the host
        // who watches and the spectator.
        if (me_plays) c.me_state = c.me_state == user_Me_state::host ? user_Me_state::host_player : user_Me_state::player;
    }
    Names open(const QString& id, pro_State ps) {
        menu().init(id, ps, nullptr);
        // A menu that did not open gives an empty set, which differs from one that opened with
        // nothing but Cancel, {"cancel"}.
        return menu().shown() ? shown() : Names{};
    }
};

// Compares the whole set of shown buttons for each row, so a button too many fails as surely as a
// missing one. A row is a host, a game state, the user's own seat and the icon touched; the user
// is u_me throughout, and rows with u_b as host make the user a plain member.
TEST(TableMenu, OffersWhatTheRoleAllowsForTheIconTouched) {
    struct Case {
        const char* what;
        std::string host;
        bool playing, me_plays;
        QString id;
        pro_State ps;
        Names expected;
    };
    const auto own = pro_State::i_in_users_list;
    const auto other = pro_State::others;
    // The rows differ in one point where they can. For a host in a running game, u_c is seated and
    // gets no ban, while the spectator u_e does; handing over is offered for both. The end request
    // appears on the own icon only in the rows where u_me is seated.
    const std::vector<Case> cases = {
        {"host, own icon, waiting", "u_me", false, false, "u_me", own, {"play", "remove", "leave", "mute_p", "mute_s", "cancel", "rule", "table_info"}},
        {"host, own seat, waiting", "u_me", false, false, "u_me", pro_State::i_in_table,
         {"play", "remove", "leave", "mute_p", "mute_s", "cancel", "rule", "table_info"}},
        {"host, another member, waiting", "u_me", false, false, "u_b", other, {"ban", "host", "cancel"}},
        {"host who plays, own icon", "u_me", true, true, "u_me", own, {"end", "remove", "leave", "mute_p", "mute_s", "cancel", "rule", "table_info"}},
        {"host who watches, a seated player", "u_me", true, false, "u_c", other, {"host", "cancel"}},
        {"host who watches, own icon", "u_me", true, false, "u_me", own, {"remove", "leave", "mute_p", "mute_s", "cancel", "rule", "table_info"}},
        {"host who plays, a spectator", "u_me", true, true, "u_e", other, {"ban", "host", "cancel"}},
        {"player, own icon", "u_b", true, true, "u_me", own, {"end", "leave", "cancel", "rule", "table_info"}},
        {"spectator, own icon, waiting", "u_b", false, false, "u_me", own, {"leave", "cancel", "rule", "table_info"}},
        {"spectator, own icon, playing", "u_b", true, false, "u_me", pro_State::i_in_table, {"leave", "cancel", "rule", "table_info"}},
        {"spectator, the host's icon", "u_b", false, false, "u_b", other, {"cancel"}},
        {"player, another player", "u_b", true, true, "u_c", other, {"cancel"}},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each row keeps roles and open panels of one case out of the next.
        MenuFixture f;
        f.at_table(c.host, c.playing, c.me_plays);
        EXPECT_EQ(f.open(c.id, c.ps), c.expected) << c.what;
    }
}

TEST(TableMenu, TheLaterFeaturesButtonsShowOnceTheirHooksAreSet) {
    MenuFixture f;
    // h refers to the menu's own hooks, so the profile hook replaced further down takes effect on
    // the next click without any new wiring.
    auto& h = f.menu().hooks;
    h.table_specification = [](bool) {};
    h.rule = [](bool, bool) {};
    h.sound = [] {};
    h.theme = [] {};
    h.help = [] {};
    h.profile = [](const QString&) {};
    h.ranking = [] {};
    f.at_table("u_b", false);
    EXPECT_EQ(f.open("u_me", pro_State::i_in_users_list),
              (Names{"leave", "table_info", "rule", "sound", "theme", "ranking", "help", "profile", "cancel"}));
    // On another member's icon the same hooks add the profile alone; the table-wide views stay
    // with the own icon.
    EXPECT_EQ(f.open("u_c", pro_State::others), (Names{"profile", "cancel"}));
    // Help waits for the game's end; a table without a host has no information panel.
    f.core().is_playing = true;
    f.core().host = "0";
    // Against the first set of this test, help is gone because a game runs and table_info because
    // the host is "0". The role was not touched, so the user still counts as a spectator and is
    // offered leave but no end request.
    EXPECT_EQ(f.open("u_me", pro_State::i_in_users_list), (Names{"leave", "rule", "sound", "theme", "ranking", "profile", "cancel"}));
    QString profiled;
    h.profile = [&](const QString& id) { profiled = id; };
    f.open("u_c", pro_State::others);
    f.menu().btn_profile()->click();
    EXPECT_EQ(profiled, "u_c");
    EXPECT_FALSE(f.menu().shown());
}

// Here the hooks are set on the core rather than on the menu, which shows that the room passes
// them on. The first block, without them, is the control: the profile button must be missing
// there. Its braces end that fixture before the second one is built.
TEST(TableMenu, ProfileAndRankingReachTheAccountAndRankingFeaturesOnceTheyRegistered) {
    {
        MenuFixture f;
        f.at_table("u_b", false);
        EXPECT_EQ(f.open("u_c", pro_State::others), (Names{"cancel"})) << "no profile view without the accounts";
    }
    QStringList asked;
    std::vector<std::string> answers;
    int rankings = 0;
    MenuFixture f([&](mysocket& c) {
        c.hooks.table_profile_open = [&](const QString& id) { asked << id; };
        c.hooks.table_profile = [&](const std::string& data) { answers.push_back(data); };
        c.hooks.ranking_call = [&] { ++rankings; };
    });
    f.at_table("u_b", false);
    EXPECT_EQ(f.open("u_me", pro_State::i_in_users_list),
              (Names{"leave", "table_info", "rule", "ranking", "profile", "cancel"}));
    EXPECT_EQ(f.open("u_c", pro_State::others), (Names{"profile", "cancel"}));
    f.menu().btn_profile()->click();
    EXPECT_EQ(asked, QStringList{"u_c"}) << "the touched member's profile";
    EXPECT_FALSE(f.menu().shown());
    // The answer comes to the table from the core and goes on to the accounts' profile button.
    f.table.profile(R"({"main":"1,2,3,4,5,6"})");
    // The text must arrive exactly as the table received it, as one answer.
    EXPECT_EQ(answers, std::vector<std::string>{R"({"main":"1,2,3,4,5,6"})"});
    f.open("u_me", pro_State::i_in_users_list);
    f.menu().btn_ranking()->click();
    EXPECT_EQ(rankings, 1);
    EXPECT_FALSE(f.menu().shown());
}

// Walks one table through three, four and five ready players under the ace rule. Three bring a
// message and no request, four start at once, and five open the play sub-menu. The requests pile
// up in the fixture, so the later steps look at the last one with back().
TEST(TableMenu, PlayStartsAtOnceWithFourReadyOpensTheChoiceWithFiveAndRefusesThree) {
    MenuFixture f;
    f.enter_waiting("u_me", f.five(), {"u_b", "u_c", "u_d"});
    f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
    f.menu().btn_play()->click();
    EXPECT_TRUE(f.message_shows(messages::players_not_enough));
    EXPECT_TRUE(f.sent("play").empty());

    // Four: the ready players in the list's order, partners by the ace card.
    f.deliver("ready", {{"val", 1}}, "u_e");
    f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
    f.menu().btn_play()->click();
    ASSERT_EQ(f.sent("play").size(), 1u);
    const auto play = f.sent("play").back();
    // The keys are compared as a list, so their order in the request counts too. p names the four
    // players here; the random ways below leave it out.
    EXPECT_EQ(f.keys(play), (std::vector<std::string>{"cc", "table_id", "game", "part", "type", "p"}));
    EXPECT_EQ(play["type"], "cre");
    EXPECT_EQ(play["p"], nlohmann::ordered_json::array({"u_b", "u_c", "u_d", "u_e"}));
    EXPECT_TRUE(f.core().spinner_full_screen->shown());
    // No answer to the play request is delivered here, so the test takes the spinner down itself
    // before going on.
    f.core().spinner_full_screen->hide();

    // Five, the host among them: the choice, with the host-and-random way.
    f.ready().set_me(1);
    f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
    f.menu().btn_play()->click();
    // The four others and the host make five, and since the host is ready i_random is offered as
    // well.
    EXPECT_EQ(f.shown(), (Names{"select", "random", "i_random", "cancel"}));
    f.menu().btn_random()->click();
    const auto random = f.sent("play").back();
    EXPECT_EQ(f.keys(random), (std::vector<std::string>{"cc", "table_id", "game", "part", "type"}));
    EXPECT_EQ(random["type"], "r");
    f.menu().show_menu("play");
    f.menu().btn_i_random()->click();
    EXPECT_EQ(f.sent("play").back()["type"], "hr");
    // Not ready himself, the host is not offered to play with random players.
    f.ready().set_me(0);
    // With the host withdrawn four are ready, and Play would start at once. Calling show_menu
    // directly reaches the sub-menu all the same.
    f.menu().show_menu("play");
    EXPECT_EQ(f.shown(), (Names{"select", "random", "cancel"}));
    // Select players: the custom panel with the ready players, to be tapped.
    f.menu().btn_select_players()->click();
    EXPECT_TRUE(f.custom().shown());
    EXPECT_TRUE(f.custom().ahash());
    // The pool holds u_b, u_c, u_d and u_e; the host left it with set_me(0).
    EXPECT_EQ(f.custom().pool().size(), 4);
}

// The counterpart to the ace rule: four ready players, who would start at once there, must open
// the custom-players panel here, just as five do. ahash is false in this mode and true when the
// panel is reached through Select.
TEST(TableMenu, UnderChosenPartnersPlayAlwaysOpensTheSeats) {
    for (const auto& ready : {std::vector<std::string>{"u_b", "u_c", "u_d", "u_e"},
                              std::vector<std::string>{"u_b", "u_c", "u_d", "u_e", "u_me"}}) {
        MenuFixture f;
        f.enter_waiting("u_me", f.five(), ready, /*ace_rule=*/false);
        f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
        f.menu().btn_play()->click();
        EXPECT_TRUE(f.custom().shown());
        EXPECT_FALSE(f.custom().ahash());
        EXPECT_TRUE(f.custom().pnl_profiles()->active());
        // Four in the first round and five in the second, where the host is among the ready and
        // counts like the others.
        EXPECT_EQ(f.custom().pool().size(), static_cast<int>(ready.size()));
        EXPECT_TRUE(f.sent("play").empty());
    }
}

// Takes the actions in turn through the same steps: the click closes the menu or asks, nothing
// goes out before the yes, then exactly one request follows. One fixture serves the whole test, so
// the counts add up and the later size checks also prove that a refusal sent nothing.
TEST(TableMenu, RemovingLeavingBanningAndHandingOverAskFirst) {
    MenuFixture f;
    f.at_table("u_me", false);
    // Remove: a question; yes sends it with the spinner.
    f.open("u_me", pro_State::i_in_users_list);
    f.menu().btn_remove()->click();
    EXPECT_FALSE(f.menu().shown());
    EXPECT_TRUE(f.message_shows(messages::main_menu_3));
    EXPECT_TRUE(f.sent("del_t").empty());
    f.answer_yes();
    ASSERT_EQ(f.sent("del_t").size(), 1u);
    EXPECT_EQ(f.keys(f.sent("del_t")[0]), (std::vector<std::string>{"cc", "table_id", "part"}));
    EXPECT_TRUE(f.core().spinner_full_screen->shown());
    // The removal gets no answer in this test, so the spinner is cleared by hand and cannot
    // disturb the check after the host change.
    f.core().spinner_full_screen->hide();

    // Ban: the touched member, then a notice.
    f.open("u_c", pro_State::others);
    f.menu().btn_ban()->click();
    EXPECT_TRUE(f.message_shows(messages::ban_user_soali));
    f.answer_yes();
    ASSERT_EQ(f.sent("hdel").size(), 1u);
    // The same hdel part as the chat menu's, with user but no counter: a ban that deletes no
    // message.
    EXPECT_EQ(f.keys(f.sent("hdel")[0]), (std::vector<std::string>{"cc", "table_id", "user", "part"}));
    EXPECT_EQ(f.sent("hdel")[0]["user"], "u_c");
    EXPECT_TRUE(f.message_shows(messages::main_menu_1));

    // Host change: to the touched member.
    f.open("u_d", pro_State::others);
    f.menu().btn_host_change()->click();
    EXPECT_TRUE(f.message_shows(messages::main_menu_2));
    f.answer_yes();
    ASSERT_EQ(f.sent("h_transfer").size(), 1u);
    EXPECT_EQ(f.keys(f.sent("h_transfer")[0]), (std::vector<std::string>{"cc", "table_id", "new_host", "part"}));
    EXPECT_EQ(f.sent("h_transfer")[0]["new_host"], "u_d");
    f.deliver("h_transfer1");
    EXPECT_TRUE(f.message_shows(messages::hokm_20));
    // The answer to the transfer must leave no spinner behind, along with showing its message.
    EXPECT_FALSE(f.core().spinner_full_screen->shown());

    // Leave: asked; a seated player of a running game is refused at once.
    f.open("u_me", pro_State::i_in_users_list);
    f.menu().btn_leave()->click();
    EXPECT_TRUE(f.message_shows(messages::left_question));
    f.answer_yes();
    EXPECT_EQ(f.sent("left_t").size(), 1u);
    // From here u_me is seated in a running game. Leave and Remove must now answer with a message
    // of their own instead of a question.
    f.core().is_playing = true;
    f.core().players_Id = {"u_me", "u_b", "u_c", "u_d"};
    f.open("u_me", pro_State::i_in_users_list);
    f.menu().btn_leave()->click();
    EXPECT_TRUE(f.message_shows(messages::left_table));
    f.open("u_me", pro_State::i_in_users_list);
    f.menu().btn_remove()->click();
    EXPECT_TRUE(f.message_shows(messages::del_table_in_playing));
    // Still the one request from each earlier yes, so neither refusal reached the service.
    EXPECT_EQ(f.sent("left_t").size(), 1u);
    EXPECT_EQ(f.sent("del_t").size(), 1u);

    // The end request names the running game.
    f.core().play_counter = 3;
    // host_player is the role for which the menu offers the end request, as in the first test's
    // row of the host who plays.
    f.core().me_state = user_Me_state::host_player;
    f.open("u_me", pro_State::i_in_users_list);
    f.menu().btn_request_end_game()->click();
    ASSERT_EQ(f.sent("req_end_g").size(), 1u);
    EXPECT_EQ(f.keys(f.sent("req_end_g")[0]), (std::vector<std::string>{"cc", "play_counter", "table_id", "part"}));
    EXPECT_EQ(f.sent("req_end_g")[0]["play_counter"], 3);
}

// Separates the ways a mute toggle can move: set by code, flipped by the user, or put back after a
// failure. Only the user's flip may send a request, and while anim is set further touches are
// undone.
TEST(TableMenu, AMuteToggleSendsOnlyWhenTheUserChangesItAndWaitsForItsAnswer) {
    MenuFixture f;
    f.at_table("u_me", false);
    RTL_Toggle_menu& players = *f.menu().tgl_mute_players();
    RTL_Toggle_menu& spectators = *f.menu().tgl_mute_spectators();
    EXPECT_FALSE(players.background()->is_on());
    // The two toggles start out different, so a mix-up between players and spectators would show
    // here.
    EXPECT_TRUE(spectators.background()->is_on()) << "the snapshot's state, without a request";

    // The service's word sets them without a request.
    f.deliver("mute_p", {{"val", 1}}, "u_me");
    f.room.menu().set_tgls_mute(true, false);
    EXPECT_TRUE(players.background()->is_on());
    // set_tgls_mute moved both toggles, players to on and spectators to off, and neither move may
    // look like a user's change. The spectators part below starts from this off.
    EXPECT_TRUE(f.sent("mute_p").empty());
    EXPECT_TRUE(f.sent("mute_s").empty());

    // The user's change: one request, the toggle waits.
    players.background()->flip();
    ASSERT_EQ(f.sent("mute_p").size(), 1u);
    EXPECT_EQ(f.keys(f.sent("mute_p")[0]), (std::vector<std::string>{"cc", "table_id", "part", "val"}));
    // The toggle was on, so the flip asks for off: val is 0.
    EXPECT_EQ(f.sent("mute_p")[0]["val"], 0);
    EXPECT_TRUE(players.anim);
    players.background()->flip();
    EXPECT_EQ(f.sent("mute_p").size(), 1u) << "a touch while it waits does not count";
    // The second flip would have turned it on again; it has to stay at the value that was asked
    // for.
    EXPECT_FALSE(players.background()->is_on());
    f.deliver("mute_p", {{"val", 0}}, "u_me");
    EXPECT_FALSE(players.anim);
    EXPECT_FALSE(players.background()->is_on());

    // Refused, or lost: back as it was.
    EXPECT_FALSE(spectators.background()->is_on());
    spectators.background()->flip();
    EXPECT_EQ(f.sent("mute_s").back()["val"], 1);
    // The refusal arrives under its own part name, and the toggle returns from the requested on to
    // off.
    f.deliver("mute_s_h_c");
    EXPECT_FALSE(spectators.anim);
    EXPECT_FALSE(spectators.background()->is_on());
    spectators.background()->flip();
    // Stands in for a request that got no answer, reported with the number that request carried.
    f.table.req_lose("mute_s", 0, f.sent("mute_s").back()["cc"]);
    EXPECT_FALSE(spectators.anim);
    EXPECT_FALSE(spectators.background()->is_on());
    // Two flips by the user, two requests. Putting the toggle back twice has added none.
    EXPECT_EQ(f.sent("mute_s").size(), 2u);
}

TEST(TableMenu, TheHostThemeToggleStoresTheChoiceAndReappliesTheTheme) {
    MenuFixture f;
    int applied = 0;
    f.table.hooks.themes_set = [&] { ++applied; };
    f.at_table("u_me", false);
    // Entering the table may already have applied a theme, so the count starts again and the 1
    // below belongs to the flip alone.
    applied = 0;
    RTL_Toggle_menu& host = *f.menu().tgl_host();
    EXPECT_TRUE(host.background()->is_on()) << "the host's theme, as stored";
    host.background()->flip();
    // The toggle is the negation of use_theme_me: it goes from on to off, and the core's choice
    // becomes true. The stored value is 1, and the default of -1 tells a missing entry from a
    // stored one.
    EXPECT_TRUE(f.core().use_theme_me);
    EXPECT_EQ(f.prefs.get_int("thume", -1), 1);
    EXPECT_EQ(applied, 1);
}

}  // namespace
}  // namespace kestrelo::testing

namespace kestrelo::testing {
namespace {

// Opens three layers at once and expects each press of the back key to close just the topmost.
// Four are ready, so the sub-menu is opened through show_menu, as Play would start the game.
TEST(TableMenu, TheBackKeyClosesThePickerThenTheMenuThenTheMemberList) {
    MenuFixture f;
    f.enter_waiting("u_me", f.five(), {"u_b", "u_c", "u_d", "u_e"});
    f.users().btn_users()->click();
    f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
    f.menu().show_menu("play");
    f.menu().btn_select_players()->click();
    ASSERT_TRUE(f.custom().shown());
    // The menu is opened again behind the picker, so that the first press has two panels to choose
    // from.
    f.menu().show_menu("play");
    const auto back = [&] {
        // A failed ASSERT leaves just this lambda, not the test, but it skips the close and is
        // still reported.
        ASSERT_TRUE(f.table.back_key_panel_open());
        f.table.back_key_close_panel();
    };
    back();
    EXPECT_FALSE(f.custom().shown());
    EXPECT_TRUE(f.menu().shown());
    back();
    EXPECT_FALSE(f.menu().shown());
    EXPECT_TRUE(f.users().list_shown());
    back();
    EXPECT_FALSE(f.users().list_shown());
    EXPECT_FALSE(f.table.back_key_panel_open()) << "then the leave question's turn";
}

}  // namespace
}  // namespace kestrelo::testing
