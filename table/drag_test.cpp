#include <gtest/gtest.h>

#include <QMatrix3x3>

#include "card_touch.h"
#include "net/envelope.h"
#include "net/record.h"
#include "geometry.h"
#include "hokm/cards.h"
#include "table_fixture.h"

namespace kestrelo {
namespace {

using S = card_Animation_State;

// A seated user with 13 cards fanned, his turn, his timer running; the core's datagrams reach the
// fixture's peer.
struct Hand : testing::TableFixture {
    explicit Hand(const std::vector<int>& codes = {14, 13, 33, 47, 2, 17, 18, 19, 20, 21, 22, 23, 24}) {
        core().me_state = user_Me_state::player;
        core().table_id = "t9";
        core().play_counter = 3;
        core().time = true;
        core().transport->Set_Server_UDP_Address(4000, "127.0.0.1");
        table.hokm = 1;
        table.card_Texture_Suit_Rank_Set(codes, 0);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            card(static_cast<int>(i)).set_layer(engine::Layer::hand);
            card(static_cast<int>(i)).set_active(true);
        }
        table.dast_Man_Tafkik_Sort2();
        table.chidan_Dast_Man_Moratab(true);
        table.userTurn = 0;
        table.card_counter = 1;
        table.set_dast_play();
    }
    QPointF screen(QVector3D world) {
        const QVector3D p = table.camera().world_to_screen(world);
        return {p.x(), p.y()};
    }
    // A point on the card's face, in its own units from its centre (x right, y towards its top).
    QVector3D on_card(const drag& c, float x, float y) { return c.position() + c.rotation().rotatedVector({x, y, 0}); }
    void press(drag& c, QVector3D world) {
        const QPointF p = screen(world);
        c.pointer_down(static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
    void move(drag& c, QVector3D world) {
        const QPointF p = screen(world);
        c.pointer_drag(static_cast<float>(p.x()), static_cast<float>(p.y()));
    }
    std::size_t requests() { return core().transport->requestList.size(); }
    std::vector<net::Json> card_datagrams() {
        std::vector<net::Json> out;
        // What reached the far end of the datagram socket, opened with the session key.
        const net::Bytes key(32, 'k');
        while (auto d = peer->pop()) {
            auto opened = net::open_with_key(d->text, key);
            if (!opened) continue;
            if (auto j = net::parse_object(opened.opened->text); j && j->value("part", "") == "card") out.push_back(*j);
        }
        return out;
    }
    int object_of(int code) {
        for (int o = 0; o < 13; ++o)
            if (card(o).natural_code() == code) return o;
        return -1;
    }
};

TEST(Drag, APlayThroughTheViewSendsTheCardOnceAndThrowsIt) {
    Hand f;
    // The leftmost card, taken at its left edge where no other card covers it, at its own height.
    int leftmost = 0;
    for (int o = 0; o < 13; ++o)
        if (f.card(o).chidan_Position_Index == 0) leftmost = o;
    drag& c = f.card(leftmost);
    const QPointF at = f.screen(f.on_card(c, -2.2f, 0));
    f.table.canvas().pointer(0, at.x(), at.y());
    ASSERT_EQ(f.table.touches().pressed(), &c);
    EXPECT_EQ(c.drag_State, card_Drag_State::botton);
    EXPECT_TRUE(f.core().uniq_touch);
    EXPECT_EQ(f.count(audio_fx::dast_user), 1);

    // Over the far part of the cloth: the card follows the finger on a plane nearer the camera, and
    // is over the table.
    const QPointF over = f.screen({0, 0, 45});
    f.table.canvas().pointer(1, over.x(), over.y());
    EXPECT_GT(c.position().z(), geometry::on_table_z);
    const QVector3D p = c.position();
    EXPECT_LT(f.table.camera().world_to_screen(p).z(), c.z);
    f.table.canvas().pointer(2, over.x(), over.y());

    const auto sent = f.card_datagrams();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["table_id"], "t9");
    EXPECT_EQ(sent[0]["play_counter"], 3);
    EXPECT_EQ(sent[0]["status"], 1);
    EXPECT_EQ(sent[0]["card"], hokm::ordering_code(c.natural_code(), 1));
    EXPECT_FALSE(f.core().uniq_touch);
    EXPECT_EQ(c.animation_State, S::card_Dast_Drag_Partab);
    EXPECT_EQ(c.layer(), engine::Layer::cards);
    // Held in place: the landing turn is within 10 degrees of straight.
    EXPECT_LE(engine::angle_between(c.forward_Rot, engine::rotation_from_euler(90, c.rotation().y(), 0)), 10.01f);
    for (int o = 0; o < 13; ++o) EXPECT_EQ(f.card(o).state, card_Status::lock_);

    f.run(2);
    EXPECT_EQ(c.animation_State, S::none);
    EXPECT_EQ(f.count(audio_fx::partap), 1);
    EXPECT_NEAR(c.position().y(), geometry::card_size.z() / 2, 0.05f);
    EXPECT_GT(c.position().z(), geometry::on_table_z);
    EXPECT_TRUE(f.card_datagrams().empty());
    // A release with nothing pressed does nothing.
    f.table.canvas().pointer(2, over.x(), over.y());
    EXPECT_TRUE(f.card_datagrams().empty());
}

TEST(Drag, ReleasesThatDoNotPlayTakeTheCardBackAndSendNothing) {
    struct Case {
        const char* what;
        QVector3D release_at;  // world
        bool time;
        int zamine;  // suit led, -1 when the card would lead
    };
    const Case cases[] = {
        // The finger over the cloth just short of the line (the card, nearer the camera, is shorter).
        {"just short of the table", {3, 0, -12.1f}, true, -1},
        {"on the table with the stop sign", {0, 0, 45}, true, 2},
        {"on the table after the timer ran out", {0, 0, 45}, false, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Hand f;
        if (k.zamine >= 0) {
            f.table.card_counter = 2;
            f.table.zamine = k.zamine;
        }
        drag& c = f.card(f.object_of(14));  // the ace of suit 0; the hand holds suit 2
        const QVector3D slot = geometry::chidan_Position[static_cast<std::size_t>(c.chidan_Position_Index)];
        f.press(c, c.position());
        ASSERT_EQ(c.drag_State, card_Drag_State::botton);
        f.move(c, {0, 0, 45});
        f.move(c, {0, 0, 45});  // the check runs once the card is over the table
        EXPECT_EQ(f.table.canvas().stop_go()->active(), k.zamine >= 0);
        f.core().time = k.time;
        f.move(c, k.release_at);
        const std::size_t before = f.requests();
        c.pointer_up();
        EXPECT_EQ(f.requests(), before);
        EXPECT_TRUE(f.card_datagrams().empty());
        EXPECT_EQ(c.animation_State, S::bargasht_be_dast);
        EXPECT_EQ(c.drag_State, card_Drag_State::none);
        EXPECT_FALSE(f.table.canvas().stop_go()->active());
        EXPECT_FALSE(f.core().uniq_touch);
        EXPECT_EQ(c.state, card_Status::play);
        f.run(1);
        EXPECT_EQ(c.animation_State, S::none);
        EXPECT_LT((c.position() - slot).length(), 1e-3f);
    }
}

TEST(Drag, PickUpSoundOnlyWhileMoreThanOneCardIsLeft) {
    for (int tricks : {12, 11}) {
        SCOPED_TRACE(tricks);
        Hand f;
        f.table.trick_0 = tricks;
        drag& c = f.card(0);
        f.press(c, c.position());
        EXPECT_TRUE(c.touched());
        EXPECT_EQ(f.count(audio_fx::dast_user), tricks == 12 ? 0 : 1);
    }
}

TEST(Drag, ASecondTouchWhileOneIsHeldDoesNothing) {
    Hand f;
    drag& a = f.card(0);
    drag& b = f.card(5);
    f.press(a, a.position());
    ASSERT_TRUE(a.touched());
    const QVector3D b_at = b.position();
    f.press(b, b.position());
    EXPECT_FALSE(b.touched());
    EXPECT_EQ(b.drag_State, card_Drag_State::none);
    EXPECT_EQ(b.animation_State, S::none);
    f.move(b, {0, 0, 45});
    b.pointer_up();
    EXPECT_EQ(b.position(), b_at);
    EXPECT_TRUE(f.core().uniq_touch);
    EXPECT_EQ(f.count(audio_fx::dast_user), 1);
    // The first card is still held and still plays.
    f.move(a, {0, 0, 45});
    a.pointer_up();
    EXPECT_EQ(f.card_datagrams().size(), 1u);
}

TEST(Drag, ATouchOnTheUpperPartSwingsTheCardUpBeforeItFollows) {
    struct Case {
        float x;  // across the card, from its centre
        card_Drag_State held;
        float roll;  // centre of the landing roll's range
    };
    for (const Case& k : {Case{-1.5f, card_Drag_State::top_Left, -180}, Case{1.5f, card_Drag_State::top_Right, -140}}) {
        SCOPED_TRACE(static_cast<int>(k.held));
        Hand f;
        drag& c = f.card(f.object_of(17));
        f.press(c, f.on_card(c, k.x, 3.5f));
        EXPECT_EQ(c.drag_State, card_Drag_State::none);
        EXPECT_EQ(c.animation_State, k.held == card_Drag_State::top_Left ? S::card_Drag_Left_Get : S::card_Drag_Right_Get);
        // Until it is held, moves do nothing.
        f.loop.tick(1.0 / 30);
        const QVector3D swinging = c.position();
        f.move(c, {0, 0, 45});
        EXPECT_EQ(c.position(), swinging);
        for (int i = 0; i < 30 && c.drag_State == card_Drag_State::none; ++i) f.loop.tick(1.0 / 30);
        ASSERT_EQ(c.drag_State, k.held);
        f.move(c, {0, 0, 45});
        EXPECT_GT(c.position().z(), geometry::on_table_z);
        c.pointer_up();
        EXPECT_EQ(f.card_datagrams().size(), 1u);
        EXPECT_LE(engine::angle_between(c.forward_Rot, engine::rotation_from_euler(90, c.rotation().y(), k.roll)), 10.01f);
    }
}

// A quick flick: taken by its upper part and let go over the cloth before it has swung up, the
// card is played all the same, thrown from under the finger, beyond the hand.
TEST(Drag, AFlickOntoTheClothBeforeTheSwingEndsIsAPlay) {
    Hand f;
    drag& c = f.card(f.object_of(17));
    f.press(c, f.on_card(c, 1.5f, 3.5f));
    f.loop.tick(1.0 / 30);
    ASSERT_EQ(c.drag_State, card_Drag_State::none);
    f.move(c, {0, 0, 45});
    c.pointer_up();
    EXPECT_EQ(f.card_datagrams().size(), 1u);
    EXPECT_EQ(c.animation_State, S::card_Dast_Drag_Partab);
    EXPECT_GT(c.position().z(), geometry::chidan_Position[6].z() + 5);
}

TEST(Drag, TheCuttersTouchChoosesTheCutAtThatCard) {
    testing::TableFixture f;
    std::vector<int> cuts;
    f.table.steps.user0_cope_touch = [&](int i) { cuts.push_back(i); };
    drag& c = f.card(30);
    c.state = card_Status::cope;
    c.rank = 30;
    f.core().time = false;
    c.pointer_down(100, 100);
    f.core().time = true;
    c.pointer_down(100, 100);
    EXPECT_EQ(cuts, std::vector<int>{30});
    EXPECT_FALSE(c.touched());
    EXPECT_FALSE(f.core().uniq_touch);
}

TEST(Throws, OtherSeatsThrowFromTheirSideWithinTheirRanges) {
    struct Case {
        int seat;
        float yaw, yaw_half;  // the yaw the start rotation reads back as
        geometry::Range vx, vz;
        float vy;
        bool integer_z;
    };
    const Case cases[] = {
        {0, 0, 20, {-5, 5}, {70, 84}, -110, true},
        {1, 90, 10, {-125, -115}, {25, 35}, -80, false},
        {2, 180, 20, {-5, 5}, {-85, -70}, -80, false},
        {3, 90, 20, {115, 125}, {25, 35}, -80, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.seat);
        testing::TableFixture f;
        f.table.hokm = 2;
        for (int draw = 0; draw < 30; ++draw) {
            f.table.card_game_other(44, k.seat, 20 + draw);
            drag& c = f.card(20 + draw);
            EXPECT_EQ(c.position(), geometry::throw_start[static_cast<std::size_t>(k.seat)]);
            EXPECT_GT(c.rotation().rotatedVector({0, 0, -1}).y(), 0.999f);  // face up
            EXPECT_LE(std::abs(engine::delta_angle(k.yaw, c.transform().euler_angles().y())), k.yaw_half + 0.01f);
            const QVector3D v = c.body().velocity();
            EXPECT_GE(v.x(), k.vx.lo);
            EXPECT_LE(v.x(), k.vx.hi);
            EXPECT_FLOAT_EQ(v.y(), k.vy);
            EXPECT_GE(v.z(), k.vz.lo);
            EXPECT_LE(v.z(), k.vz.hi);
            if (k.integer_z) { EXPECT_EQ(v.z(), std::round(v.z())); }
            EXPECT_EQ(c.collision_State, card_Collision_State::partab_Zamin);
            EXPECT_EQ(c.layer(), engine::Layer::cards);
            EXPECT_TRUE(c.shown());
            EXPECT_EQ(c.natural_code(), 44);
        }
    }
}

}  // namespace
}  // namespace kestrelo
