#include <gtest/gtest.h>

#include "core/layout.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/pnl_mother.h"
#include "core/spinner.h"
#include "flow_fixture.h"
#include "geometry.h"
#include "hokm/trick.h"

namespace kestrelo {
namespace {

using nlohmann::json;
using testing::FlowFixture;

constexpr int hearts = 1;

// One hand that is the whole game (goal 1): the user is hakem, names hearts, holds all thirteen
// and leads them from the top; the other seats follow with their own suits. Seven tricks to none
// is a kot, and a kot ends a one-hand game.
TEST(GameFlow, ScriptedOneHandGameFromPlayToTheEndPanel) {
    FlowFixture f;
    mysocket& core = f.core();
    f.start_game();
    EXPECT_EQ(core.players_Id, (std::array<QString, 4>{"u_me", "u_b", "u_c", "u_a"}));
    EXPECT_EQ(core.me_state, user_Me_state::player);
    EXPECT_EQ(core.play_counter, 4);
    EXPECT_TRUE(core.is_playing);
    EXPECT_EQ(core.coin, 950);  // the entry fee
    EXPECT_EQ(f.table.hamal, 3);  // the fake deal made the user hakem, u_a deals
    EXPECT_EQ(f.ace_deck, (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(f.chat.front(), how_play_game("r", core.app_language).toStdString());
    EXPECT_TRUE(f.table.player[2]->turn());  // the cutter, opposite the hakem
    EXPECT_TRUE(f.hud().timer()->active());
    EXPECT_TRUE(f.hud().crown_()->active());

    // The partner cuts: the playing hakem asks for his first five.
    f.deliver(FlowFixture::message("cope", {{"num", 20}, {"time", f.now()}}, "u_c"));
    ASSERT_EQ(f.sent("_5ta").size(), 1u);
    EXPECT_EQ(FlowFixture::keys(f.sent("_5ta")[0]), (std::vector<std::string>{"cc", "t_id", "part", "t"}));
    EXPECT_EQ(f.sent("_5ta")[0]["t_id"], "t1");
    EXPECT_EQ(f.cuts, (std::vector<int>{20}));
    EXPECT_EQ(core.next_animation, animation_list::_5ta);

    const std::vector<int> mine = {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17};
    f.deliver(FlowFixture::message("_5ta", {{"cards", json{{"Items", {29, 28, 27, 26, 25}}}}}));
    f.run(0.1);
    EXPECT_TRUE(core.time);
    ASSERT_TRUE(f.hud().suits()->active());
    EXPECT_EQ(f.card(0).natural_code(), 29);

    // The trump choice through the panel.
    f.hud().suits()->user0Suit(hearts);
    EXPECT_FALSE(f.hud().suits()->active());
    EXPECT_FALSE(core.time);
    EXPECT_EQ(f.table.hokm, hearts);
    ASSERT_EQ(f.sent("hokm").size(), 1u);
    const nlohmann::ordered_json hokm_req = f.sent("hokm")[0];
    EXPECT_EQ(FlowFixture::keys(hokm_req), (std::vector<std::string>{"cc", "table_id", "play_counter", "suit", "part", "t"}));
    EXPECT_EQ(hokm_req["suit"], hearts);
    EXPECT_EQ(hokm_req["play_counter"], 4);
    EXPECT_TRUE(f.table.canvas().hokm_suit()->active());
    EXPECT_EQ(f.table.canvas().hokm_suit()->source(), "qrc:/images/suit1.png");
    f.run(1.6);

    f.deliver(FlowFixture::message("hokm", {{"suit", hearts}, {"time", f.now()}}, "u_me"));
    EXPECT_EQ(core.next_animation, animation_list::get_cards);
    f.deliver(FlowFixture::message("get_cards", {{"cards", mine}}));
    EXPECT_EQ(f.table.userTurn, 0);
    EXPECT_EQ(f.table.hand().cards().size(), 13u);
    EXPECT_EQ(f.card(12).natural_code(), 17);
    EXPECT_EQ(f.card(f.object_of(29)).state, card_Status::play);

    // Seven tricks: the user leads the top heart, the others follow with their suits.
    int next_other[4] = {0, 14, 44, 59};
    for (int trick = 0; trick < 7; ++trick) {
        f.run(0.2);
        ASSERT_FALSE(core.game_play_in_use) << trick;
        ASSERT_EQ(f.table.userTurn, 0) << trick;
        core.time = true;
        const int code = 29 - trick;
        const int o = f.object_of(code);
        ASSERT_GE(o, 0);
        f.table.throw_own_card(o, card_Drag_State::botton);
        f.table.card_Remove_User0_Partab(o, hearts, hokm::rank_of(code), f.table.card_counter);
        f.deliver(FlowFixture::message("card", {{"card", code}, {"time", f.now()}}, "u_me"));
        const char* ids[4] = {"", "u_b", "u_c", "u_a"};
        for (int seat = 1; seat <= 3; ++seat) {
            json card = {{"card", next_other[seat]--}, {"time", f.now()}};
            if (trick == 6 && seat == 3) {
                card["levels"] = "u_a,4,u_me,6,u_b,6,u_c,8";
                card["team_0_kot"] = 0;
                card["team_1_kot"] = 1;
                card["team_0_h_kot"] = 0;
                card["team_1_h_kot"] = 0;
                card["players_02"] = "u_a,u_b";
            }
            f.deliver(FlowFixture::message("card", card, ids[seat]), trick == 6 && seat == 3 ? 0.1 : 12);
        }
        if (trick < 6) { EXPECT_EQ(f.table.trick_0, trick + 1); }
    }
    const auto card_requests = f.sent("card");
    ASSERT_EQ(card_requests.size(), 7u);
    EXPECT_EQ(card_requests[6]["status"], 25);
    EXPECT_EQ(card_requests[6]["card"], 23);

    // The game is over: end sounds, the gate after 3 s, the end panel after 2 s.
    EXPECT_EQ(f.table.dast_02, 2);
    EXPECT_EQ(core.next_animation, animation_list::play);
    EXPECT_EQ(f.count(audio_fx::end_fire), 1);
    f.run(2.1);
    EXPECT_TRUE(core.game_play_in_use);
    EXPECT_EQ(f.count(audio_fx::win), 1);
    end_Game& end = *f.hud().end_game();
    ASSERT_TRUE(end.active());
    EXPECT_EQ(end.txt_win()->text(), core.tr_(messages::you_won));
    EXPECT_EQ(end.txt_coin()->text(), "+" + core.num2lang(100));
    EXPECT_EQ(end.txt_score()->text(), "+" + core.num2lang(30));
    EXPECT_EQ(end.txt_team_0_player_1()->text(), "Ava");
    EXPECT_EQ(end.txt_team_0_player_2()->text(), "Cyrus");
    EXPECT_EQ(end.txt_team_0_dast()->text(), core.num2lang(2));
    EXPECT_EQ(end.txt_team_0_kot()->text(), core.num2lang(1));  // server team 1 is the user's side
    EXPECT_EQ(end.txt_team_1_kot()->text(), core.num2lang(0));
    EXPECT_FALSE(core.is_playing);
    EXPECT_TRUE(core.players_Id[0].isEmpty());
    EXPECT_EQ(core.me_state, user_Me_state::spectator);
    EXPECT_FALSE(f.hud().timer()->active());
    EXPECT_FALSE(f.card(0).shown());
    EXPECT_EQ(f.chat.back(), core.tr_(messages::game_over).toStdString());
    f.run(1.0);
    EXPECT_FALSE(core.game_play_in_use);
    EXPECT_EQ(f.count(audio_fx::game_end), 1);
    EXPECT_EQ(f.count(audio_fx::end_fire), 2);

    // OK: the standing moves on; not a quick-play table, so the user stays.
    end.btn_ok()->click();
    EXPECT_FALSE(end.active());
    EXPECT_EQ(core.hokm_level_int, 6);
    EXPECT_EQ(core.coin, 1050);
    EXPECT_EQ(core.table_id, "t1");
}

// Hand scoring through the flow, from the last trick of a hand.
TEST(GameFlow, HandScoringRules) {
    struct Case {
        const char* name;
        int goal;
        bool koot_d6, six;
        int hands_02, hands_13, tricks_13, hakem;
        int want_02, want_13, want_hakem;
        bool ends;
        std::vector<const Text*> lines;
    };
    const Case cases[] = {
        {"six-six becomes five-five", 7, false, true, 5, 6, 3, 1, 5, 5, 2, false, {&messages::_6655_for_msg_in_chat}},
        {"kot at six of seven with kot dast six", 7, true, false, 6, 2, 0, 0, 1, 6, 1, false, {&messages::hokm_26}},
        {"kot at six of seven without it", 7, false, false, 6, 2, 0, 0, 8, 2, 0, true, {}},
        {"hakem kot to goal + 1", 7, true, false, 5, 2, 0, 1, 8, 2, 1, true, {}},
        {"hakem kot to goal + 2", 7, true, false, 6, 2, 0, 1, 9, 2, 1, true, {}},
        {"goal one, any kot", 1, true, true, 0, 0, 0, 0, 2, 0, 0, true, {}},
        {"plain hand, hakem kept", 7, false, false, 2, 3, 4, 0, 3, 3, 0, false, {}},
        {"plain hand, hakem passes", 7, false, false, 2, 3, 4, 1, 3, 3, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        f.start_game();
        f.table.rules.dast_count = c.goal;
        f.table.rules.koot_d6 = c.koot_d6;
        f.table.rules._6655 = c.six;
        f.table.dast_02_set(c.hands_02);
        f.table.dast_13_set(c.hands_13);
        f.table.set_hakem(c.hakem);
        f.table.trick_0 = 7;
        f.table.trick_1 = c.tricks_13;
        f.chat.clear();
        f.table.flow().hand_scoring(card_game_j{});
        EXPECT_EQ(f.table.dast_02, c.want_02);
        EXPECT_EQ(f.table.dast_13, c.want_13);
        EXPECT_EQ(f.table.hakem(), c.want_hakem);
        EXPECT_EQ(f.core().next_animation, c.ends ? animation_list::play : animation_list::cope);
        std::vector<std::string> want;
        for (const Text* t : c.lines) want.push_back(f.core().tr_(*t).toStdString());
        EXPECT_EQ(f.chat, want);
        f.run(2.5);
        if (c.ends) {
            EXPECT_TRUE(f.hud().end_game()->active());
        } else {
            // The next hand: the dealer before the new hakem, the cut to his partner.
            EXPECT_EQ(f.table.trick_0 + f.table.trick_1, 0);
            EXPECT_EQ(f.table.hamal, (c.want_hakem + 3) % 4);
            EXPECT_EQ(f.table.userTurn, (c.want_hakem + 2) % 4);
            EXPECT_EQ(f.table.hokm, -1);
            EXPECT_TRUE(f.hud().crown_()->active());
        }
    }
}

// Trick winners as a viewer sees four cards land (ordering codes on the wire).
TEST(GameFlow, TrickWinners) {
    struct Case {
        const char* name;
        int hokm;
        int cards[4];  // seats 0..3, seat 0 leads
        int winner;
    };
    const Case cases[] = {
        {"a trump beats a higher card of the led suit after it", hearts, {5, 17, 14, 3}, 1},
        {"a second, higher trump takes it", hearts, {5, 17, 24, 14}, 2},
        {"another suit never wins", hearts, {5, 44, 4, 3}, 0},
        {"no trump under Naras", hokm::kNaras, {5, 29, 9, 3}, 2},
        {"no trump under Saras", hokm::kSaras, {10, 29, 59, 12}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f("u_x");
        f.start_game();
        mysocket& core = f.core();
        core.next_animation = animation_list::card;
        f.table.hokm = c.hokm;
        f.table.card_counter = 1;
        f.table.userTurn = 0;
        f.table.cardTurn = -1;
        const char* ids[4] = {"u_me", "u_b", "u_c", "u_a"};
        for (int seat = 0; seat < 4; ++seat)
            f.deliver(FlowFixture::message("card", {{"card", c.cards[seat]}, {"time", f.now()}}, ids[seat]));
        EXPECT_EQ(f.table.win_player, c.winner);
        EXPECT_EQ(f.table.userTurn, c.winner);
        EXPECT_EQ(f.table.card_counter, 5);
        EXPECT_EQ(c.winner % 2 == 0 ? f.table.trick_0 : f.table.trick_1, 1);
        // The viewer sees seat 0's turn on slot 4.
        if (c.winner == 0) { EXPECT_TRUE(f.table.player[4]->turn()); }
    }
}

// The server plays for the user whose time ran out: a card he had just dropped comes back, the
// server's card leaves the hand instead.
TEST(GameFlow, ServerPlaysForTheUser) {
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "with a card dropped" : "with none in flight");
        FlowFixture f;
        mysocket& core = f.core();
        f.my_turn();
        const int dropped_object = f.object_of(44);
        if (dropped) {
            core.uniq_touch = true;
            f.table.throw_own_card(dropped_object, card_Drag_State::botton);
            f.table.card_Remove_User0_Partab(dropped_object, 2, 14, 1);
            f.run(0.5);
        }
        f.deliver(FlowFixture::message("card", {{"card", 13}, {"time", f.now()}}));
        const int server_object = 8;  // natural code 13
        EXPECT_FALSE(core.uniq_touch);
        EXPECT_EQ(f.table.card_last_use_me_khkh[0], server_object);
        EXPECT_EQ(f.card(server_object).layer(), engine::Layer::cards);
        EXPECT_EQ(f.card(dropped_object).layer(), engine::Layer::hand);
        EXPECT_EQ(f.object_of(44), dropped_object);
        EXPECT_EQ(f.object_of(13), -1);
        EXPECT_EQ(f.table.hand().cards().size(), 12u);
        EXPECT_EQ(f.table.zamine, 0);
        EXPECT_EQ(f.table.userTurn, 1);
        EXPECT_EQ(f.chat.back(), std::to_string(static_cast<int>(chat_message_action::player_name_time_out)) + ":u_me:Ava");
        f.run(1.5);
        // The hand is in its slots again, nothing playable until the user's turn comes back.
        for (const auto& list : f.table.dast_Man)
            for (int o : list) {
                EXPECT_EQ(f.card(o).state, card_Status::lock_);
                EXPECT_EQ(f.card(o).position(),
                          geometry::chidan_Position[static_cast<std::size_t>(f.card(o).chidan_Position_Index)]);
            }
    }
}

// An end asked for by the players at a quick-play table takes the user out of the table with his
// entry fee back; elsewhere the table stays with the ready panel.
TEST(GameFlow, EndByRequest) {
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick play" : "hosted table");
        FlowFixture f;
        mysocket& core = f.core();
        if (quick) core.host = "0";
        bool ready_shown = false;
        f.table.hooks.ready_show = [&](bool s) { ready_shown = s; };
        f.start_game();
        EXPECT_EQ(core.coin, 950);
        f.table.recive_data(FlowFixture::message("req_end_g", {{"end", 1}, {"user", "u_b"}}));
        const std::string asked = std::to_string(static_cast<int>(chat_message_action::req_end_game)) + ":u_b:Bahar";
        EXPECT_NE(std::find(f.chat.begin(), f.chat.end(), asked), f.chat.end());
        EXPECT_FALSE(core.is_playing);
        EXPECT_EQ(core.coin, 1000);
        f.run(0.5);
        if (quick) {
            EXPECT_TRUE(core.table_id.isEmpty());
            EXPECT_EQ(core.next_animation, animation_list::none);
        } else {
            EXPECT_EQ(core.table_id, "t1");
            EXPECT_TRUE(ready_shown);
            EXPECT_FALSE(f.hud().end_game()->active());
            EXPECT_EQ(f.chat.back(), core.tr_(messages::hokm_27).toStdString());
            f.run(3);
            EXPECT_FALSE(core.game_play_in_use);
        }
    }
}

// A cut message: the allowances for the cutter's own cut, and the playing hakem's request.
TEST(GameFlow, CutAllowancesAndTimeOut) {
    struct Case {
        bool own_cut;
        int num;
        double left;  // seconds on the timer right after
    };
    for (const Case c : {Case{true, 20, 15 + 7.352}, Case{true, 0, 15 + 5.715}, Case{false, 20, 15}}) {
        FlowFixture f;
        f.hakem_seat = 2;  // the user cuts
        f.table.rules.timeg = 15;
        f.start_game();
        f.chat.clear();
        if (c.own_cut) {
            ASSERT_TRUE(f.core().time);
            f.table.user0_cope_touch(c.num);
            ASSERT_EQ(f.sent("cope").size(), 1u);
            EXPECT_EQ(FlowFixture::keys(f.sent("cope")[0]),
                      (std::vector<std::string>{"cc", "num", "play_counter", "table_id", "part", "t"}));
            EXPECT_EQ(f.sent("cope")[0]["num"], c.num);
        }
        const std::optional<std::string> sender = c.own_cut ? std::optional<std::string>("u_me") : std::nullopt;
        f.core().list_game_play.push_back(FlowFixture::message("cope", {{"num", c.num}, {"time", f.now()}}, sender));
        f.core().game_play_in_use = false;
        f.loop.tick(1.0 / 30);
        EXPECT_NEAR(f.hud().timer()->current_value, c.left, 0.1);
        EXPECT_EQ(f.chat.empty(), c.own_cut);
        EXPECT_EQ(f.cuts.size(), c.own_cut ? 1u : 1u);
    }
}

// The hakem's first lead comes only after the rest of the deal, which outlasts the allowance his
// trump message carries: his clock stays still while the deal runs and starts with the lead, so
// his first turn begins with time on it.
TEST(GameFlow, TheHakemsClockWaitsForTheDeal) {
    for (bool own_choice : {true, false}) {
        SCOPED_TRACE(own_choice ? "his own trump" : "the service's trump after his time-out");
        FlowFixture f;
        mysocket& core = f.core();
        f.table.rules.timeg = 15;
        f.start_game();
        f.deliver(FlowFixture::message("cope", {{"num", 20}, {"time", f.now()}}, "u_c"));
        f.deliver(FlowFixture::message("_5ta", {{"cards", json{{"Items", {29, 28, 27, 26, 25}}}}}));
        f.run(0.1);
        if (own_choice) {
            ASSERT_TRUE(core.time);
            f.hud().suits()->user0Suit(hearts);
            f.run(1.6);
        }
        const std::int64_t sent = f.now();
        f.deliver(FlowFixture::message("hokm", {{"suit", hearts}, {"time", sent}},
                                       own_choice ? std::optional<std::string>("u_me") : std::nullopt),
                  0.1);
        const double left = 15 + (own_choice ? 8.541 : 0);
        EXPECT_FALSE(f.hud().timer()->work);
        if (own_choice) { EXPECT_FALSE(core.time); }
        // The deal goes on for a while before his cards come and it ends.
        f.run(12);
        EXPECT_NEAR(f.hud().timer()->current_value, left, 0.2);
        f.deliver(FlowFixture::message("get_cards", {{"cards", {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17}}}));
        EXPECT_EQ(f.table.userTurn, 0);
        EXPECT_TRUE(f.hud().timer()->work);
        EXPECT_TRUE(core.time);
        EXPECT_NEAR(f.hud().timer()->current_value, left, 0.3);
    }
}

// The user's cards come as the reply to his own request, on another stream than the table's plays,
// so the first plays can be queued before them. The table waits for them with the gate open; the
// core finds only the plays and closes the gate again: the cards must still be taken once they are
// in, and the plays after them.
TEST(GameFlow, TheCardsReplyOvertakenByThePlaysIsStillTaken) {
    FlowFixture f("u_x");
    f.hakem_seat = 3;  // u_a, the seat before the user, leads
    mysocket& core = f.core();
    f.start_game({"u_a", "u_x", "u_b", "u_c"});
    f.deliver(FlowFixture::message("cope", {{"num", 20}, {"time", f.now()}}, "u_b"));
    f.deliver(FlowFixture::message("hokm", {{"suit", hearts}, {"time", f.now()}}, "u_a"), 3);
    ASSERT_EQ(core.next_animation, animation_list::get_cards);
    ASSERT_FALSE(core.game_play_in_use);
    // The hakem's lead is queued before the user's cards.
    core.list_game_play.push_back(FlowFixture::message("card", {{"card", 29}, {"time", f.now()}}, "u_a"));
    f.run(1);
    f.deliver(FlowFixture::message("get_cards", {{"cards", {44, 43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32}}}));
    EXPECT_EQ(core.next_animation, animation_list::card);
    EXPECT_EQ(f.table.hand().cards().size(), 13u);
    f.run(2);
    EXPECT_EQ(f.table.card_counter, 2);  // and the lead after them
    EXPECT_TRUE(core.list_game_play.empty());
}

// The last message of a move can be lost with nothing after it to show the gap (the broadcast of
// the user's own card, or of the move that makes it his turn). While the table waits for a move and
// its stream stays silent for a few seconds, it asks how far the stream got; during the user's own
// turn the silence is his, and only his clock's run-out asks; while it animates (the clock stands
// still) the silence is the service's, which sends the next move once the animation is over.
TEST(GameFlow, ASilentStreamIsCheckedForALostTail) {
    FlowFixture f;
    mysocket& core = f.core();
    f.table.rules.timeg = 15;
    f.start_game();
    core.dictionary_add("t1", 9);
    const auto asks = [&] { return static_cast<int>(f.sent("my_t_c").size()); };
    // Another seat's clock runs: a few quiet seconds ask (checks come once a second), and again
    // three later.
    f.table.userTurn = 2;
    f.hud().timer()->set(15, f.now());
    f.hud().timer()->start();
    f.run(2);
    EXPECT_EQ(asks(), 0);
    f.run(2.5);
    EXPECT_EQ(asks(), 1);
    f.run(3);
    EXPECT_EQ(asks(), 2);
    // The user's own turn: nothing but the run-out of his clock.
    f.table.userTurn = 0;
    f.hud().timer()->set(15, f.now());
    f.hud().timer()->start();
    f.run(14);
    EXPECT_EQ(asks(), 2);
    f.run(1.5);
    EXPECT_EQ(asks(), 3);
    // The stream moving on starts an animation: silence while it runs asks nothing, the wait after
    // it does.
    f.table.userTurn = 2;
    f.hud().timer()->set(15, f.now());  // as the message that moved it on sets the clock
    f.hud().timer()->pause();
    core.game_play_in_use = true;
    core.dictionary_add("t1", 10);
    f.run(20);
    EXPECT_EQ(asks(), 3);
    core.game_play_in_use = false;
    f.hud().timer()->start();
    f.run(2);
    EXPECT_EQ(asks(), 3);
    f.run(2.5);
    EXPECT_EQ(asks(), 4);
    // Reconnecting: the sync rebuilds the stream, nothing to ask.
    core.connected = false;
    core.input = input_enum::time;
    f.run(10);
    EXPECT_EQ(asks(), 4);
    core.connected = true;
    core.input = input_enum::data;
    // No game, no checks.
    f.hud().timer()->hide();
    f.table.flow().end_game_2();
    f.run(40);
    EXPECT_EQ(asks(), 4);
}

}  // namespace
}  // namespace kestrelo

namespace kestrelo {
namespace {

// The back key at a table: the open box or panel closes first; with nothing open a player is told
// he stays until the game ends, anybody else is asked whether to leave (a quick-play table too, once
// its game is over); never the quit question of the lobby.
TEST(BackKey, AtTheTable) {
    enum class Then { nothing, box_closed, panel_closed, stays, asked };
    struct Case {
        const char* name;
        std::function<void(FlowFixture&)> setup;
        Then then;
    };
    const Case cases[] = {
        {"seated, nothing open", [](FlowFixture& f) { f.start_game(); }, Then::stays},
        {"seated, a question on screen",
         [](FlowFixture& f) {
             f.start_game();
             f.core().message->show("?", message_box_buttons::yes_no, true, false, 0, message_Box::Callback{});
         },
         Then::box_closed},
        {"the end-of-game panel",
         [](FlowFixture& f) {
             f.hud().end_game()->show(true, 100, 30, true, f.core().players_Id, 1, 1, 0, 0, 0, 0, 0, "", "");
         },
         Then::panel_closed},
        {"watching a game",
         [](FlowFixture& f) {
             f.start_game({"u_a", "u_b", "u_c", "u_d"});
         },
         Then::asked},
        {"a quick-play table whose game is over",
         [](FlowFixture& f) {
             f.core().host = "0";
             f.core().players_Id = {"", "", "", ""};
         },
         Then::asked},
        {"while the full-screen spinner turns",
         [](FlowFixture& f) {
             f.start_game();
             f.core().spinner_full_screen->show();
         },
         Then::nothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        c.setup(f);
        f.run(0.1);
        const bool box_before = f.core().message->shown();
        const std::size_t requests = f.core().transport->requestList.size();
        f.core().pnl_mother_GO->back_key();
        f.run(0.1);
        message_Box& box = *f.core().message;
        switch (c.then) {
            case Then::nothing:
                EXPECT_EQ(box.shown(), box_before);
                break;
            case Then::box_closed:
                EXPECT_FALSE(box.shown());
                break;
            case Then::panel_closed:
                EXPECT_FALSE(f.hud().end_game()->active());
                EXPECT_FALSE(box.shown());
                break;
            case Then::stays:
                ASSERT_TRUE(box.shown());
                EXPECT_EQ(box.text()->text(), f.core().tr_(messages::left_table));
                EXPECT_FALSE(box.button_row()->active());
                break;
            case Then::asked:
                ASSERT_TRUE(box.shown());
                EXPECT_EQ(box.text()->text(), f.core().tr_(messages::left_question));
                box.btn_ok_onclick();
                EXPECT_EQ(f.sent("left_t").size(), 1u);
                break;
        }
        if (c.then != Then::asked) {
            EXPECT_EQ(f.core().transport->requestList.size(), requests) << "nothing sent";
        }
        EXPECT_NE(box.text()->text(), f.core().tr_(messages::quit_soali));
    }
}

}  // namespace
}  // namespace kestrelo
