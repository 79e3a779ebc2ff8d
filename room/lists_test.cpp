// The ready list, the member list and the custom-players panel as the table's messages change them:
// the readiness switch and its answers, members joining (once each) and leaving, hosting passing,
// and the host seating or picking the players.
#include <gtest/gtest.h>

#include "core/messages.h"
#include "room_fixture.h"

namespace kestrelo::testing {
namespace {

// The local user is a plain member here, with u_b hosting and nobody ready. His icon exists even
// so: me() is not null while length_ready() is 0.
TEST(ReadyList, TheSwitchWaitsForItsAnswerAndEveryAnswerFreesIt) {
    RoomFixture f;
    f.enter_waiting("u_b", f.five(), {}, true, /*level=*/1);
    user_Icon* me = f.ready().me();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(f.ready().length_ready(), 0);
    EXPECT_FALSE(f.ready().get_me_status());

    // Each round sends one request, tries a second touch while the first is pending, then delivers
    // a refusal. Three rounds therefore leave exactly three requests, the count checked below.
    for (const char* answer : {"ready_l", "ready_p", "ready_coin"}) {
        me->touch();
        EXPECT_TRUE(me->anim()) << answer;
        const std::size_t before = f.sent("ready").size();
        me->touch();
        EXPECT_EQ(f.sent("ready").size(), before) << "waiting, a touch is ignored";
        f.deliver(answer);
        EXPECT_FALSE(me->anim()) << answer << " frees the switch";
    }
    EXPECT_TRUE(f.message_shows(messages::not_enough_coins));
    EXPECT_EQ(f.sent("ready").size(), 3u);
    // The keys are compared as a list, so their order in the message is part of the check, not
    // just their presence.
    EXPECT_EQ(f.keys(f.sent("ready")[0]), (std::vector<std::string>{"cc", "table_id", "part", "val"}));
    EXPECT_EQ(f.sent("ready")[0]["val"], 1);

    // A lost request frees it too; the service's echo makes him ready.
    me->touch();
    // The loss is reported with the `cc` of the request just sent, taken from the message itself.
    f.table.req_lose("ready", 0, f.sent("ready").back()["cc"]);
    EXPECT_FALSE(me->anim());
    me->touch();
    // The sender is the local user: it is this echo, not his touch, that makes him ready and
    // raises the count to 1.
    f.deliver("ready", {{"val", 1}}, "u_me");
    EXPECT_TRUE(f.ready().get_me_status());
    EXPECT_EQ(f.ready().length_ready(), 1);
    me->touch();
    EXPECT_EQ(f.sent("ready").back()["val"], 0) << "ready, the switch asks to stop";
}

// Pairs of rows bracket the limits. At table level 1, level 2 is refused and level 3 goes through;
// with level 3, 99 coins are refused and 1000 are enough. The last row shows that table level 0
// has a coin limit as well, which 49 does not reach.
TEST(ReadyList, LevelAndChipsAreCheckedBeforeAsking) {
    struct Case {
        int my_level, table_level;
        qint64 coins;
        const Text* refusal;  // null: the request goes
    };
    const std::vector<Case> cases = {
        {1, 0, 1000, nullptr},  // a beginner at the beginners' table
        {2, 1, 1000, &messages::zarib_limite},
        {3, 1, 1000, nullptr},
        {3, 1, 99, &messages::not_enough_coins},
        {5, 0, 49, &messages::not_enough_coins},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps the requests and messages of one row from being
        // counted in the next.
        RoomFixture f;
        f.core().hokm_level_int = c.my_level;
        f.core().coin = c.coins;
        f.enter_waiting("u_b", f.five(), {}, true, c.table_level);
        f.ready().me()->touch();
        // A refusal is decided locally: the message shows and nothing is sent, so the switch has
        // no answer to wait for and must not be left spinning.
        EXPECT_EQ(f.sent("ready").size(), c.refusal ? 0u : 1u) << c.my_level << "/" << c.table_level << "/" << c.coins;
        if (c.refusal) {
            EXPECT_TRUE(f.message_shows(*c.refusal));
        }
        EXPECT_EQ(f.ready().me()->anim(), !c.refusal);
    }
}

// The ready list is given as u_c, u_me but must come out as u_me, u_c: the local user's icon leads
// whatever the order of arrival.
TEST(ReadyList, OthersComeAndGoOnceEachAndTheLocalUserStaysFirst) {
    RoomFixture f;
    f.enter_waiting("u_b", f.five(), {"u_c", "u_me"});
    EXPECT_EQ(f.ready_ids(), (QStringList{"u_me", "u_c"}));
    EXPECT_TRUE(f.ready().get_me_status());
    f.deliver("ready", {{"val", 1}}, "u_d");
    // The same readiness a second time must not add a second icon. The chat is still told of both,
    // which is why "2:u_d:Dara" stands twice in the expected lines below.
    f.deliver("ready", {{"val", 1}}, "u_d");
    EXPECT_EQ(f.ready_ids(), (QStringList{"u_me", "u_c", "u_d"}));
    // Three strings for each ready player, id, level and name, which is the flattened form the
    // custom-players panel takes. The level is already card_level() in the interface's digits.
    EXPECT_EQ(f.ready().get_info_of_ready(), (QStringList{"u_me", f.core().num2lang(mysocket::card_level(5)), "Ava", "u_c",
                                                          f.core().num2lang(mysocket::card_level(7)), "Cyrus", "u_d",
                                                          f.core().num2lang(mysocket::card_level(3)), "Dara"}));
    f.deliver("ready", {{"val", 0}}, "u_c");
    EXPECT_EQ(f.ready_ids(), (QStringList{"u_me", "u_d"}));
    EXPECT_EQ(f.chat, (std::vector<std::string>{"2:u_d:Dara", "2:u_d:Dara", "3:u_c:Cyrus"}));
    // An id that is not in the list gives an empty string and changes nothing.
    EXPECT_EQ(f.ready().delete_("u_x"), QString());

    // A game starts: the list empties, the local user is put back not ready, and it hides.
    f.table.hooks.ready_show(false);
    // Having an icon in the list is not the same as being ready: u_me is still listed here while
    // get_me_status() is false.
    EXPECT_EQ(f.ready_ids(), (QStringList{"u_me"}));
    EXPECT_FALSE(f.ready().get_me_status());
    EXPECT_FALSE(f.ready().shown());
    f.table.hooks.ready_show(true);
    EXPECT_TRUE(f.ready().shown());
}

// The counter's text is compared only after the loop has run for a moment, here and after each
// change below.
TEST(MemberList, AMemberHeardOfTwiceIsListedOnceAndTheCounterCounts) {
    RoomFixture f;
    f.enter_waiting("u_b", {{"Ava", 5, "u_me"}, {"Bahar", 6, "u_b"}});
    f.run(0.1);
    EXPECT_EQ(f.users().txt_member()->text(), f.core().num2lang(2) + f.core().tr_(messages::members));
    f.deliver("u_j", {{"name", "Cyrus"}, {"level", 7}}, "u_c");
    // The second join carries level 8 instead of 7: it must update the existing entry, so one icon
    // remains and shows the new level.
    f.deliver("u_j", {{"name", "Cyrus"}, {"level", 8}}, "u_c");
    EXPECT_EQ(f.count_members("u_c"), 1);
    EXPECT_EQ(f.member("u_c")->level(), f.core().num2lang(mysocket::card_level(8)));
    f.run(0.1);
    EXPECT_EQ(f.users().txt_member()->text(), f.core().num2lang(3) + f.core().tr_(messages::members));
    EXPECT_EQ(f.users().members().size(), 3);
    EXPECT_EQ(qobject_cast<user_Icon*>(f.users().members()[0])->id(), "u_b") << "the host first, with the star";
    EXPECT_TRUE(f.member("u_b")->star());
    EXPECT_EQ(f.table.users.size(), 3u);

    // Names and levels as the lists know them.
    EXPECT_EQ(f.users().get_name("u_me"), f.core().tr_(messages::you));
    // An unknown id gets the general word for a user in place of a name, and the local user is
    // called "you" and not Ava.
    EXPECT_EQ(f.users().get_name("u_x"), f.core().tr_(messages::user));
    EXPECT_EQ(f.users().get_level_name("u_x"), std::make_pair(QString(), f.core().tr_(messages::user)));
    // Unlike the ready list's delete_(), which gives an empty string, this one answers "user" for
    // an unknown id.
    EXPECT_EQ(f.users().delete_("u_x"), "user");

    // Someone leaves: out of both lists.
    f.deliver("ready", {{"val", 1}}, "u_c");
    f.deliver("left_t_o", nlohmann::json::object(), "u_c");
    EXPECT_EQ(f.member("u_c"), nullptr);
    EXPECT_EQ(f.ready_ids(), (QStringList{"u_me"}));
    f.run(0.1);
    EXPECT_EQ(f.users().txt_member()->text(), f.core().num2lang(2) + f.core().tr_(messages::members));
    f.users().clear();
    f.run(0.1);
    EXPECT_EQ(f.users().txt_member()->text(), f.core().tr_(messages::empty_));
}

// Three ways to a new host, each in its own fixture: the local user hands over, he receives the
// table, or the host leaves and he is named in the same message.
TEST(Hosting, PassesToTheNewHostWithItsRightsForEveryMember) {
    // The old host hands over.
    {
        RoomFixture f;
        f.enter_waiting("u_me", f.five());
        // The message comes from the old host and names the new one; `theme_h` must end up as the
        // table's theme.
        f.deliver("h_transfer", {{"new_host", "u_c"}, {"level", 7}, {"theme_h", "0091009014"}}, "u_me");
        EXPECT_EQ(f.core().me_state, user_Me_state::spectator);
        EXPECT_EQ(f.core().host, "u_c");
        EXPECT_TRUE(f.member("u_c")->star());
        EXPECT_FALSE(f.member("u_me")->star());
        EXPECT_FALSE(f.users().btn_users_bans()->active());
        EXPECT_EQ(f.core().theme_tbl, "0091009014");
        EXPECT_EQ(f.chat.back(), "8:u_c:Cyrus");
    }
    // The new host: his rights, and the toggles show the chat as it is, without a request.
    {
        RoomFixture f;
        f.enter_waiting("u_b", f.five());
        // Muting arrives while the local user is not yet host, so the toggles he sees on becoming
        // host must already reflect it.
        f.deliver("mute_p", {{"val", 1}}, "u_b");
        f.deliver("h_transfer", {{"new_host", "u_me"}, {"level", 5}, {"theme_h", "1"}}, "u_b");
        EXPECT_EQ(f.core().me_state, user_Me_state::host);
        EXPECT_TRUE(f.users().btn_users_bans()->active());
        EXPECT_TRUE(f.menu().tgl_mute_players()->background()->is_on());
        EXPECT_TRUE(f.menu().tgl_mute_spectators()->background()->is_on());
        // main_Menu sets its toggles with tgl_manual_change raised, so showing the state must not
        // send a mute request back.
        EXPECT_TRUE(f.sent("mute_p").empty());
        // Opens the menu on his own entry: is_host() reads me_state, so Play must now be among the
        // buttons shown.
        f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
        EXPECT_TRUE(f.shown().count("play"));
    }
    // The host left and the service chose one at random; a seated player becomes host and player.
    {
        RoomFixture f;
        f.enter_waiting("u_b", f.five());
        // The running game is set up by hand. He is already a player, so becoming host must give
        // host_player and not plain host, or he would lose his place.
        f.core().is_playing = true;
        f.core().players_Id = {"u_me", "u_c", "u_d", "u_e"};
        f.core().me_state = user_Me_state::player;
        f.deliver("left_t_o", {{"host", "u_me"}, {"theme_h", "2"}}, "u_b");
        EXPECT_EQ(f.core().me_state, user_Me_state::host_player);
        EXPECT_EQ(f.core().host, "u_me");
        EXPECT_EQ(f.member("u_b"), nullptr);
        EXPECT_TRUE(f.member("u_me")->star());
        // The departure is announced before the new host. The second line starts with 7, while the
        // handover above gave 8, so the two cases are told apart in the chat.
        EXPECT_EQ(f.chat, (std::vector<std::string>{"5:u_b:Bahar", "7:u_me:Ava"}));
    }
}

// Five are ready, one more than a game takes, which is when the host has a choice to make.
TEST(CustomPlayers, UnderTheAceCardRuleTheHostPicksFour) {
    RoomFixture f;
    f.enter_waiting("u_me", f.five(), {"u_b", "u_c", "u_d", "u_e", "u_me"});
    f.menu().show_menu("play");
    f.menu().btn_select_players()->click();
    pnl_custom_players& p = f.custom();
    ASSERT_EQ(p.pool().size(), 5);
    // Tapped in the order e, c, b on purpose, so that the final list can show that tapping order
    // does not matter. Three are too few: OK gives a message and sends nothing.
    for (const char* id : {"u_e", "u_c", "u_b"}) p.find(id)->tap();
    p.btn_ok_onclick();
    EXPECT_TRUE(f.message_shows(messages::players_not_enough));
    EXPECT_TRUE(f.sent("play").empty());
    // The fourth pick. u_d, who then withdraws, was not picked, so four selected players remain
    // and OK goes through.
    p.find("u_me")->tap();
    // Withdrawn meanwhile: gone from the pool.
    f.deliver("ready", {{"val", 0}}, "u_d");
    EXPECT_EQ(p.find("u_d"), nullptr);
    p.btn_ok_onclick();
    ASSERT_EQ(f.sent("play").size(), 1u);
    EXPECT_EQ(f.sent("play")[0]["type"], "cr");
    EXPECT_EQ(f.sent("play")[0]["p"], nlohmann::ordered_json::array({"u_me", "u_b", "u_c", "u_e"})) << "in pool order";
    EXPECT_FALSE(p.shown());
}

// Exactly four are ready and the host is not one of them. With the ace-card rule off, Play opens
// the seats at once, without the page of choices.
TEST(CustomPlayers, UnderChosenPartnersTheHostSeatsFourByDragging) {
    RoomFixture f;
    f.enter_waiting("u_me", f.five(), {"u_b", "u_c", "u_d", "u_e"}, /*ace_rule=*/false);
    f.menu().init("u_me", pro_State::i_in_users_list, nullptr);
    f.menu().btn_play()->click();
    pnl_custom_players& p = f.custom();
    ASSERT_TRUE(p.shown());
    const auto seat_of = [&](const QString& id) {
        // -9 is neither the pool (-1) nor a seat, so a position that find() leaves unwritten
        // cannot pass for either.
        int where = -9;
        p.find(id, &where);
        return where;
    };
    // Follows the order in which the view reports a drag: start, one drop, end.
    const auto drag = [&](const QString& id, const std::function<void()>& drop) {
        p.drag_start(id);
        drop();
        p.drag_end();
    };
    p.find("u_b")->tap();
    EXPECT_FALSE(p.find("u_b")->selected()) << "taps do nothing here";
    // Three drops trace the rule for a taken seat: u_b takes seat 0, u_c is refused by it and
    // stays in the pool, then u_c dropped on u_b's icon swaps with him, leaving u_c in seat 0 and
    // u_b in the pool.
    drag("u_b", [&] { p.drop_on_seat(0); });
    drag("u_c", [&] { p.drop_on_seat(0); });
    EXPECT_EQ(seat_of("u_c"), -1) << "an occupied seat's free area takes nothing";
    drag("u_c", [&] { p.drop_on_icon("u_b"); });
    EXPECT_EQ(seat_of("u_c"), 0) << "dropped on the seated icon, they swap";
    EXPECT_EQ(seat_of("u_b"), -1);
    drag("u_b", [&] { p.drop_on_seat(2); });
    drag("u_d", [&] { p.drop_on_seat(1); });
    // Seats 0 to 2 hold u_c, u_d and u_b, and seat 3 is empty, so OK is refused. The single
    // request counted at the end proves that nothing was sent here.
    p.btn_ok_onclick();
    EXPECT_TRUE(f.message_shows(messages::jay_bazikona));
    drag("u_d", [&] { p.drop_on_pool(); });
    EXPECT_EQ(seat_of("u_d"), -1);
    drag("u_e", [&] { p.drop_on_seat(1); });
    drag("u_d", [&] { p.drop_on_seat(3); });
    // A seated player whose readiness is withdrawn leaves his seat.
    f.deliver("ready", {{"val", 0}}, "u_e");
    EXPECT_EQ(p.find("u_e"), nullptr);
    EXPECT_EQ(p.seats()[1], nullptr);
    // Ready again, he has to be dragged back to seat 1; his former place is not kept for him.
    f.deliver("ready", {{"val", 1}}, "u_e");
    drag("u_e", [&] { p.drop_on_seat(1); });
    p.btn_ok_onclick();
    ASSERT_EQ(f.sent("play").size(), 1u);
    EXPECT_EQ(f.sent("play")[0]["type"], "c");
    // Partners are the seats 0 and 2, so this order makes u_c and u_b one pair and u_e and u_d the
    // other.
    EXPECT_EQ(f.sent("play")[0]["p"], nlohmann::ordered_json::array({"u_c", "u_e", "u_b", "u_d"})) << "by seat";
}

}  // namespace
}  // namespace kestrelo::testing
