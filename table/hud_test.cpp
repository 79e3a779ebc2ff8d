#include <gtest/gtest.h>

#include "card_touch.h"
#include "core/messages.h"
#include "flow_fixture.h"
#include "geometry.h"

namespace kestrelo {
namespace {

using testing::FlowFixture;

int counter_requests(FlowFixture& f) { return static_cast<int>(f.sent("my_t_c").size()); }

TEST(TurnTimer, CountsDownAsksForTheCounterOnlyWhenItHadTime) {
    struct Case {
        const char* name;
        double age;  // seconds between the message and now
        int asks;
    };
    for (const Case c : {Case{"with time", 0, 1}, Case{"after the whole turn", 16, 0}}) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        f.core().dictionary_add("t1", 9);
        timer_Img& t = *f.hud().timer();
        t.set(15, f.now() - static_cast<std::int64_t>(c.age * 1000));
        t.start();
        EXPECT_EQ(f.core().time, c.age < 15);
        f.run(15.5);
        EXPECT_LE(t.current_value, 0);
        EXPECT_FALSE(t.work);
        EXPECT_FALSE(f.core().time);
        EXPECT_EQ(t.text(), f.core().num2lang(QStringLiteral("00.00")));
        EXPECT_EQ(counter_requests(f), c.asks);
        EXPECT_TRUE(t.red());
    }
}

TEST(TurnTimer, WhiteAboveFiveSecondsRedBelowInTheUsersDigits) {
    FlowFixture f;
    f.core().set_App_Language(App_Language::English);
    timer_Img& t = *f.hud().timer();
    t.set(15, f.now() - 9800);  // 5.2 s left
    t.start();
    EXPECT_FALSE(t.red());
    EXPECT_NEAR(t.fill(), 5.2 / 15, 1e-6);
    f.run(0.1);
    EXPECT_FALSE(t.red());
    EXPECT_EQ(t.text(), "05.10");
    f.run(0.2);
    EXPECT_TRUE(t.red());
    EXPECT_EQ(t.font_size(), 26);
    f.core().set_App_Language(App_Language::Farsi);
    f.run(1.0 / 30);
    EXPECT_EQ(t.text().left(2), QString::fromUtf8("۰۴"));
    EXPECT_EQ(t.font_size(), 28);
    // Pause: no more counting, the text stays.
    t.pause();
    const double left = t.current_value;
    f.run(1);
    EXPECT_DOUBLE_EQ(t.current_value, left);
    t.hide();
    EXPECT_FALSE(t.active());
    EXPECT_TRUE(t.text().isEmpty());
    EXPECT_EQ(t.fill(), 0);
    EXPECT_FALSE(t.red());
}

TEST(TurnTimer, AStillClockShowsTheTimeItWasSetTo) {
    FlowFixture f;
    timer_Img& t = *f.hud().timer();
    t.set(15, f.now() - 20000);  // a turn over: the clock ran out
    t.start();
    f.run(0.1);
    EXPECT_EQ(t.text(), f.core().num2lang(QStringLiteral("00.00")));
    t.pause();  // a message: the clock stands still while its animation runs...
    t.set(15, f.now());
    EXPECT_EQ(t.text(), f.core().num2lang(QStringLiteral("15.00"))) << "...showing the next turn's time";
    f.run(5);
    EXPECT_EQ(t.text(), f.core().num2lang(QStringLiteral("15.00")));
}

TEST(TurnTimer, APausedApplicationLosesThePausedTime) {
    FlowFixture f;
    timer_Img& t = *f.hud().timer();
    t.set(20, f.now());
    t.start();
    f.run(2);
    t.application_paused(true);
    f.run(5);  // frames of a paused application
    EXPECT_NEAR(t.current_value, 18, 0.05);
    t.application_paused(false);
    f.run(1.0 / 30);
    EXPECT_NEAR(t.current_value, 13, 0.1);
}

TEST(TurnHighlight, SeatedNeverSeesHisOwnSpectatorSeesSeatZeroOnSlotFour) {
    for (bool seated : {true, false}) {
        SCOPED_TRACE(seated ? "seated" : "spectator");
        FlowFixture f(seated ? "u_me" : "u_x");
        f.start_game();
        User_turn& turn = f.hud().turn();
        turn.set_user_turn(3);
        EXPECT_TRUE(f.table.player[3]->turn());
        EXPECT_EQ(f.table.player[3]->name_color(), QColor::fromRgbF(0, 1, 1, 1));
        EXPECT_EQ(f.table.player[3]->name_spacing(), -5);
        turn.set_user_turn(0);
        EXPECT_FALSE(f.table.player[3]->turn());
        EXPECT_EQ(f.table.player[3]->name_color(), QColor::fromRgbF(1, 1, 1, 0.5));
        EXPECT_FALSE(f.table.player[0]->turn());
        EXPECT_EQ(f.table.player[4]->turn(), !seated);
        turn.reset();
        for (auto* p : f.table.player) EXPECT_FALSE(p->turn());
    }
}

TEST(TrumpPanel, RefusesFourFiveDimmedChoicesAndTouchesWithoutTime) {
    struct Case {
        bool sna, time;
        int touch;
        bool accepted;
    };
    const Case cases[] = {
        {false, true, 1, true},  {false, true, 6, false}, {false, true, 8, false}, {true, true, 7, true},
        {true, true, 4, false},  {true, true, 5, false},  {true, false, 2, false}, {true, true, 9, false},
        {true, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.touch);
        FlowFixture f;
        std::vector<int> got;
        pnl_Suits& p = *f.hud().suits();
        p.init(&f.core(), [&](int s) { got.push_back(s); });
        p.set_active(true, c.sna);
        EXPECT_NEAR(p.suit_n()->color().alphaF(), c.sna ? 1.0 : 0.295, 1e-3);
        EXPECT_FALSE(p.choice(4)->active());
        f.core().time = c.time;
        p.user0Suit(c.touch);
        EXPECT_EQ(got, c.accepted ? std::vector<int>{c.touch} : std::vector<int>{});
    }
}

TEST(EndPanel, KotColumnsFollowTheLocalSeatsAndTheViewerSeesNoResult) {
    struct Case {
        const char* name;
        std::string players_02;
        bool player;
        qint64 coin;
        QString left_kot, left_h_kot;
    };
    const Case cases[] = {
        {"seats 0 and 2 are server team 0", "u_me,u_c", true, 100, "1", "2"},
        {"seats 0 and 2 are server team 1", "u_a,u_b", true, 0, "3", "4"},
        {"a viewer", "u_a,u_b", false, 0, "3", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowFixture f;
        f.core().set_App_Language(App_Language::English);
        f.core().players_Id = {"u_me", "u_b", "u_c", "u_a"};
        end_Game& e = *f.hud().end_game();
        std::string levels;
        e.init(&f.core(), [&](const std::string& l, qint64, qint64) { levels = l; });
        e.show(true, c.coin, c.player ? -10 : 0, c.player, {"Ava", "Bahar", "Cyrus", "Ali"}, 7, 7, 3, 1, 3, 2, 4,
               c.players_02, "u_me,6");
        EXPECT_TRUE(e.active());
        EXPECT_EQ(e.txt_team_0_kot()->text(), c.left_kot);
        EXPECT_EQ(e.txt_team_0_h_kot()->text(), c.left_h_kot);
        EXPECT_EQ(e.txt_team_0_player_2()->text(), "Cyrus");
        EXPECT_EQ(e.txt_team_1_player_1()->text(), "Bahar");
        EXPECT_EQ(e.txt_goal()->text(), "Goal 7 dast");
        EXPECT_EQ(e.txt_game_over()->text(), "Game Over");
        EXPECT_EQ(e.btn_ok()->caption()->text(), "Ok");
        EXPECT_EQ(e.pnl_you_win()->active(), c.player);
        EXPECT_EQ(e.pnl_scores()->active(), c.player);
        if (c.player) {
            EXPECT_EQ(e.txt_win()->text(), "YOU WIN");
            EXPECT_EQ(e.img_chip()->active(), c.coin > 0);
            EXPECT_EQ(e.txt_score()->text(), "-10");
        }
        e.btn_ok()->click();
        EXPECT_FALSE(e.active());
        EXPECT_EQ(levels, "u_me,6");
    }
}

TEST(Crown, HidesFliesShrinkingAndSitsOnTheHakem) {
    FlowFixture f;
    f.start_game();
    crown& c = *f.hud().crown_();
    c.init(-1, false);
    EXPECT_FALSE(c.active());
    EXPECT_EQ(c.size(), QSizeF(600, 400));
    EXPECT_EQ(c.position(), QPointF(f.hud().slot_position(2).x(), f.hud().slot_position(1).y()));
    c.init(1, true);
    EXPECT_TRUE(c.active());
    const QPointF start = c.position();
    f.run(0.9);
    EXPECT_EQ(c.position(), start);  // waits a second first
    f.run(0.2);
    EXPECT_LT(c.size().width(), 600);
    f.run(3);
    EXPECT_EQ(c.position(), f.hud().slot_position(1) + QPointF(0.7, 37));
    EXPECT_EQ(c.size(), QSizeF(300, 200));
    c.show(0);  // the user plays: his own slot
    EXPECT_EQ(c.position(), f.hud().slot_position(0) + QPointF(0.7, 22));
}

TEST(TrumpBadge, StartsBigThenFliesToItsCorner) {
    FlowFixture f;
    hokmSuit& b = f.hud().badge();
    b.start(7);
    EXPECT_TRUE(b.image().active());
    EXPECT_EQ(b.image().source(), "qrc:/images/suit7.png");
    EXPECT_EQ(b.image().position(), QPointF(-180, -254));
    f.run(0.9);
    EXPECT_EQ(b.image().position(), QPointF(-180, -254));
    f.run(1.5);
    EXPECT_EQ(b.image().position(), QPointF(-26, -26));
}

TEST(HandIcon, MovesToItsTargetPausesAndStartsAgain) {
    FlowFixture f;
    Hand_Icon& h = *f.hud().hand_icon();
    h.show({0, 0}, {30, 0}, 45);
    EXPECT_TRUE(h.active());
    EXPECT_EQ(h.rotation(), 45);
    f.run(0.52);
    EXPECT_EQ(h.position(), QPointF(30, 0));
    f.run(0.3);
    EXPECT_LT(h.position().x(), 5);
    h.hide();
    EXPECT_FALSE(h.active());
}

}  // namespace
}  // namespace kestrelo

namespace kestrelo {
namespace {

// A seated user's turn with a hand of thirteen (hearts trump), laid out and playable, his clock running.
void my_turn(FlowFixture& f) {
    f.my_turn();
    f.core().time = true;
}

// The rightmost card of the fan: the one on top where the cards overlap.
int rightmost(FlowFixture& f) {
    int best = -1;
    for (const auto& list : f.table.dast_Man)
        for (int o : list)
            if (best < 0 || f.card(o).chidan_Position_Index > f.card(best).chidan_Position_Index) best = o;
    return best;
}

int held_card(FlowFixture& f) {
    for (int i = 0; i < 13; ++i)
        if (f.card(i).drag_State != card_Drag_State::none ||
            f.card(i).animation_State == card_Animation_State::card_Drag_Left_Get ||
            f.card(i).animation_State == card_Animation_State::card_Drag_Right_Get)
            return i;
    return -1;
}

// The mouse plays a card dragged over the middle of the table: the card, on its drag plane near
// the camera, is still short of the hand's line there, the pointer is well beyond it.
TEST(CardTouch, ACardDraggedOverTheMiddleOfTheTableIsPlayed) {
    FlowFixture f;
    my_turn(f);
    const engine::Camera& cam = f.table.camera();
    const int target = rightmost(f);
    const int code = f.card(target).natural_code();
    const QVector3D at = cam.world_to_screen(f.card(target).position());
    f.table.canvas().pointer(0, at.x(), at.y());
    ASSERT_EQ(held_card(f), target);
    EXPECT_EQ(f.count(audio_fx::dast_user), 1);
    f.run(0.2);
    const QVector3D to = cam.world_to_screen({0, 0, 8});
    f.table.canvas().pointer(1, (at.x() + to.x()) / 2, (at.y() + to.y()) / 2);
    f.table.canvas().pointer(1, to.x(), to.y());
    EXPECT_LT(f.card(target).position().z(), -12);
    f.table.canvas().pointer(2, to.x(), to.y());
    const auto sent = f.sent("card");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["card"], code);
    EXPECT_EQ(f.card(target).layer(), engine::Layer::cards);
    EXPECT_EQ(f.object_of(code), -1);
}

// The user's own turn: the plate over his hand says so, with the seconds left, and his cards glow,
// from the moment they take touches (not while the card before his is still landing) until the
// turn passes; a turn sound plays once. At the cut it asks him to tap the deck.
TEST(OwnTurn, ThePlateShowsWhenTheUserCanActAndGoesWithHisTurn) {
    FlowFixture f;
    f.core().set_App_Language(App_Language::English);
    my_turn(f);
    own_Turn& plate = *f.hud().own_turn();
    for (int i = 0; i < 13; ++i) f.card(i).state = card_Status::lock_;  // the card before his still lands
    f.table.turn_show(0);
    f.run(0.5);
    EXPECT_FALSE(plate.active());
    EXPECT_EQ(f.count(audio_fx::your_turn), 0);
    f.table.set_dast_play();
    f.run(0.1);
    EXPECT_TRUE(plate.active());
    EXPECT_TRUE(plate.glow());
    EXPECT_EQ(plate.caption()->text(), messages::your_turn[App_Language::English]);
    EXPECT_EQ(f.count(audio_fx::your_turn), 1);
    // Just above the fan, in the middle of the view.
    const engine::Camera& cam = f.table.camera();
    EXPECT_NEAR(plate.x(), cam.width() / 2, 1);
    EXPECT_LT(plate.y(), cam.world_to_screen(geometry::chidan_Position[6]).y());
    EXPECT_GT(plate.y(), cam.height() / 2);
    // His card played: the plate goes before the service moves the turn on.
    f.table.take_from_hand(rightmost(f));
    f.run(0.05);
    EXPECT_FALSE(plate.active());
    // He took the trick and leads the next: his turn again, shown again once his cards are free.
    f.table.turn_show(0);
    f.run(0.1);
    EXPECT_FALSE(plate.active());
    f.table.set_dast_play();
    f.run(0.1);
    EXPECT_TRUE(plate.glow());
    EXPECT_EQ(f.count(audio_fx::your_turn), 2);
    f.table.turn_show(1);
    EXPECT_FALSE(plate.active());
    EXPECT_FALSE(plate.glow());

    // The cut: the spread deck's cards take his touch.
    f.card(30).state = card_Status::cope;
    f.table.turn_show(0);
    f.run(0.1);
    EXPECT_EQ(plate.caption()->text(), messages::tap_deck_to_cut[App_Language::English]);
    f.hud().turn().reset();
    EXPECT_FALSE(plate.active());
}

// A card of the hand taken out of turn rises a little, settles back in its slot and the plate says
// why for a moment; nothing is held, nothing sent. At his turn the same press takes the card.
TEST(OwnTurn, ACardTakenOutOfTurnSaysWhyAndStays) {
    FlowFixture f;
    f.core().set_App_Language(App_Language::Farsi);
    my_turn(f);
    for (int i = 0; i < 13; ++i) {
        f.card(i).state = card_Status::lock_;
        f.card(i).set_collider(false);
    }
    f.table.turn_show(1);
    const int target = rightmost(f);
    const QVector3D slot = f.card(target).position();
    const QVector3D at = f.table.camera().world_to_screen(slot);
    f.table.canvas().pointer(0, at.x(), at.y());
    own_Turn& plate = *f.hud().own_turn();
    EXPECT_EQ(f.table.touches().pressed(), nullptr);
    EXPECT_FALSE(f.core().uniq_touch);
    EXPECT_TRUE(plate.active());
    EXPECT_TRUE(plate.note());
    EXPECT_FALSE(plate.glow());
    EXPECT_EQ(plate.caption()->text(), messages::not_your_turn[App_Language::Farsi]);
    EXPECT_TRUE(plate.caption()->rtl());
    EXPECT_GT(f.card(target).position().y(), slot.y());
    f.table.canvas().pointer(2, at.x(), at.y());
    f.run(own_Turn::note_seconds + 0.2);
    EXPECT_FALSE(plate.active());
    EXPECT_LT((f.card(target).position() - slot).length(), 1e-3f);
    EXPECT_TRUE(f.sent("card").empty());

    f.table.turn_show(0);
    f.table.set_dast_play();
    f.table.canvas().pointer(0, at.x(), at.y());
    EXPECT_EQ(f.table.touches().pressed(), &f.card(target));
    EXPECT_FALSE(plate.note());
}

// The user takes a trick with his own card and leads the next: his turn is shown again once the
// trick has gone to its pile and his cards are free, through the real messages of the trick.
TEST(OwnTurn, AfterTakingATrickHeLeadsAndTheTurnIsShown) {
    FlowFixture f;
    my_turn(f);
    own_Turn& plate = *f.hud().own_turn();
    f.table.turn_show(0);
    f.run(0.1);
    ASSERT_TRUE(plate.glow());
    // He leads the ace of trumps (hearts) with the mouse.
    const int ace = f.object_of(29);
    ASSERT_GE(ace, 0);
    const engine::Camera& cam = f.table.camera();
    const QVector3D at = cam.world_to_screen(f.card(ace).position());
    f.table.canvas().pointer(0, at.x(), at.y());
    f.run(0.4);
    const QVector3D to = cam.world_to_screen({0, 0, 8});
    f.table.canvas().pointer(1, to.x(), to.y());
    f.table.canvas().pointer(2, to.x(), to.y());
    ASSERT_EQ(f.sent("card").size(), 1u);
    f.run(0.1);
    EXPECT_FALSE(plate.active());
    // The service's echo of his card, then the three others; he holds the trick.
    const std::int64_t cc = f.sent("card")[0]["cc"];
    f.deliver(FlowFixture::message("card", {{"card", 29}, {"time", static_cast<double>(f.now())}, {"cc", cc}}, "u_me"));
    for (const auto& [code, who] : {std::pair{17, "u_b"}, {18, "u_c"}, {19, "u_a"}})
        f.deliver(FlowFixture::message("card", {{"card", code}, {"time", static_cast<double>(f.now())}}, who));
    EXPECT_EQ(f.table.userTurn, 0);
    f.run(4);
    EXPECT_TRUE(plate.active());
    EXPECT_TRUE(plate.glow());
}

// The same when his card is the trick's last: the three others first, then his, and he leads next.
TEST(OwnTurn, TakingATrickWithTheLastCardHeLeadsAndTheTurnIsShown) {
    FlowFixture f;
    my_turn(f);
    // The trick is led by the seat after him: the three others play first.
    f.table.userTurn = 1;
    f.table.turn_show(1);
    for (int i = 0; i < 13; ++i) {
        f.card(i).state = card_Status::lock_;
        f.card(i).set_collider(false);
    }
    for (const auto& [code, who] : {std::pair{17, "u_b"}, {18, "u_c"}, {19, "u_a"}})
        f.deliver(FlowFixture::message("card", {{"card", code}, {"time", static_cast<double>(f.now())}}, who));
    ASSERT_EQ(f.table.userTurn, 0);
    f.run(1.5);
    own_Turn& plate = *f.hud().own_turn();
    ASSERT_TRUE(plate.glow());
    const int ace = f.object_of(29);
    const engine::Camera& cam = f.table.camera();
    const QVector3D at = cam.world_to_screen(f.card(ace).position());
    f.table.canvas().pointer(0, at.x(), at.y());
    f.run(0.4);
    const QVector3D to = cam.world_to_screen({0, 0, 8});
    f.table.canvas().pointer(1, to.x(), to.y());
    f.table.canvas().pointer(2, to.x(), to.y());
    ASSERT_EQ(f.sent("card").size(), 1u);
    f.run(0.5);
    EXPECT_FALSE(plate.active());
    const std::int64_t cc = f.sent("card")[0]["cc"];
    f.deliver(FlowFixture::message("card", {{"card", 29}, {"time", static_cast<double>(f.now())}, {"cc", cc}}, "u_me"));
    EXPECT_EQ(f.table.userTurn, 0);
    f.run(4);
    EXPECT_TRUE(plate.glow());
}

}  // namespace
}  // namespace kestrelo
