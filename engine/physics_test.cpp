#include "physics.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace engine {
namespace {

const QVector3D card_size(4.4f, 0.02f, 6.2f);  // lying flat
constexpr float cloth_top = 0;

struct Table {
    Physics physics;
    Transform cloth_t{{0, cloth_top - 1, 0}};
    Body& cloth = physics.add_box(cloth_t, {.size = {400, 2, 400}, .mass = 0, .layer = Layer::table});
};

struct Contacts {
    std::vector<const Body*> with;
    void watch(Body& b) {
        b.on_collision([this](Body& other) { with.push_back(&other); });
    }
};

TEST(Physics, DroppedOrThrownBoxSettlesOnTheClothWithOneFirstContact) {
    struct Case {
        float height;
        QVector3D velocity;
        QVector3D spin;  // degrees per second
    };
    const Case cases[] = {
        {5, {0, 0, 0}, {0, 0, 0}},
        {10, {0, -120, 0}, {0, 0, 0}},  // a thin card this fast covers 2.4 units a step: must not tunnel
        {20, {3, -95, -2}, {0, 90, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "height " << c.height << " vy " << c.velocity.y());
        Table t;
        Transform card_t({0, c.height, 0});
        Body& card = t.physics.add_box(card_t, {.size = card_size, .mass = 0.01f, .layer = Layer::cards});
        card.set_velocity(c.velocity);
        card.set_angular_velocity(c.spin);
        Contacts card_contacts;
        Contacts cloth_contacts;
        card_contacts.watch(card);
        cloth_contacts.watch(t.cloth);

        for (int i = 0; i < 600 && !card.sleeping(); ++i) t.physics.step();
        EXPECT_TRUE(card.sleeping());
        EXPECT_NEAR(card_t.position().y(), cloth_top + card_size.y() / 2, 0.01f);
        EXPECT_LT(card.velocity().length(), 0.05f);
        const QVector3D e = card_t.euler_angles();  // still lying flat
        EXPECT_NEAR(delta_angle(e.x(), 0), 0, 1.0f);
        EXPECT_NEAR(delta_angle(e.z(), 0), 0, 1.0f);
        ASSERT_EQ(card_contacts.with.size(), 1u);
        EXPECT_EQ(card_contacts.with[0], &t.cloth);
        ASSERT_EQ(cloth_contacts.with.size(), 1u);
        EXPECT_EQ(cloth_contacts.with[0], &card);
    }
}

TEST(Physics, TransformIsTheTruthForKinematicAndMovedBodies) {
    Table t;
    Transform held_t({0, 5, 0});
    Body& held = t.physics.add_box(held_t, {.size = card_size, .kinematic = true});
    Transform free_t({10, 0.01f, 0});
    Body& free = t.physics.add_box(free_t, {.size = card_size});
    Contacts free_contacts;
    free_contacts.watch(free);

    held.set_velocity({0, -50, 0});  // ignored while kinematic
    for (int i = 0; i < 50; ++i) t.physics.step();
    EXPECT_EQ(held_t.position(), QVector3D(0, 5, 0));
    ASSERT_EQ(free_contacts.with.size(), 1u);

    held_t.set_position({-3, 7, 2});  // carried by the game code
    free_t.set_position({10, 3, 0});  // put somewhere by hand: falls from there and lands again
    for (int i = 0; i < 100; ++i) t.physics.step();
    EXPECT_EQ(held_t.position(), QVector3D(-3, 7, 2));
    EXPECT_NEAR(free_t.position().y(), card_size.y() / 2, 0.01f);
    EXPECT_NEAR(free_t.position().x(), 10, 0.01f);
    EXPECT_EQ(free_contacts.with.size(), 2u);

    held.set_kinematic(false);  // released: from rest, under gravity
    t.physics.step();
    EXPECT_LT(held_t.position().y(), 7);
    held.set_velocity({0, -50, 0});
    t.physics.step();
    EXPECT_LT(held.velocity().y(), -50);
}

TEST(Physics, DisabledColliderTouchesNothingAndIsNotPicked) {
    Table t;
    Transform ghost_t({0, 2, 0});
    Body& ghost = t.physics.add_box(ghost_t, {.size = card_size, .collider_enabled = false, .layer = Layer::cards});
    Transform held_t({5, 2, 0});
    Body& held = t.physics.add_box(held_t, {.size = card_size, .kinematic = true, .collider_enabled = false});
    Contacts contacts;
    contacts.watch(ghost);

    const QVector3D down(0, -1, 0);
    EXPECT_EQ(t.physics.raycast({5, 10, 0}, down)->body, &t.cloth);
    held.set_collider_enabled(true);
    EXPECT_EQ(t.physics.raycast({5, 10, 0}, down)->body, &held);
    held.set_collider_enabled(false);
    EXPECT_EQ(t.physics.raycast({5, 10, 0}, down)->body, &t.cloth);

    for (int i = 0; i < 100; ++i) t.physics.step();  // 2 s of free fall straight through the cloth
    EXPECT_LT(ghost_t.position().y(), -15);
    EXPECT_TRUE(contacts.with.empty());
    EXPECT_EQ(t.physics.raycast({0, 10, 0}, down)->body, &t.cloth);
}

TEST(Physics, RaycastFindsTheNearestEnabledColliderOnTheMaskedLayers) {
    Table t;
    Transform low_t({0, 1, 0});
    Body& low = t.physics.add_box(low_t, {.size = card_size, .kinematic = true, .layer = Layer::cards});
    Transform high_t({0, 3, 0});
    Body& high = t.physics.add_box(high_t, {.size = card_size, .kinematic = true, .layer = Layer::hand});
    const QVector3D down(0, -2, 0);  // need not be unit length

    struct Case {
        QVector3D origin;
        float max_distance;
        LayerMask mask;
        const Body* want;
        float distance;
    };
    const Case cases[] = {
        {{0, 10, 0}, 1e4f, LayerMask::all(), &high, 10 - 3.01f},
        {{0, 10, 0}, 1e4f, Layer::cards | Layer::table, &low, 10 - 1.01f},
        {{0, 10, 0}, 1e4f, Layer::table, &t.cloth, 10},
        {{0, 10, 0}, 5, LayerMask::all(), nullptr, 0},
        {{2, 2, 2}, 1e4f, LayerMask::all(), &low, 2 - 1.01f},  // starting between the two
        {{30, 10, 0}, 1e4f, Layer::cards, nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto hit = t.physics.raycast(c.origin, down, c.max_distance, c.mask);
        ASSERT_EQ(hit ? hit->body : nullptr, c.want);
        if (!hit) continue;
        EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
        EXPECT_NEAR(hit->point.y(), c.origin.y() - c.distance, 1e-3f);
        EXPECT_NEAR(hit->normal.y(), 1, 1e-3f);
    }

    // Picks see the transform where the game code has just put it, before any step.
    high_t.set_position({20, 3, 0});
    EXPECT_EQ(t.physics.raycast({0, 10, 0}, down)->body, &low);
    EXPECT_EQ(t.physics.raycast({20, 10, 0}, down)->body, &high);
}

TEST(Physics, StepFrameRunsFixedStepsFromAccumulatedTime) {
    struct Case {
        std::vector<double> frames;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {{0.02, 0.02, 0.02}, {1, 1, 1}},
        {{0.01, 0.01, 0.01, 0.01}, {0, 1, 0, 1}},
        {{1.0 / 30, 1.0 / 30, 1.0 / 30}, {1, 2, 2}},
        {{1.0, 0.02}, {8, 1}},  // a stall does not spiral: the backlog beyond eight steps is dropped
        {{0, -1, 0.019}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Physics p;
        std::vector<int> got;
        for (double dt : c.frames) got.push_back(p.step_frame(dt));
        EXPECT_EQ(got, c.steps);
    }
    // Ten frames of 0.02 s are exactly ten steps however the sums round.
    Physics p;
    int total = 0;
    for (int i = 0; i < 1000; ++i) total += p.step_frame(0.02);
    EXPECT_EQ(total, 1000);
}

// A throw of several cards onto the cloth and into each other, with the game code switching bodies
// between held and free and their colliders on and off along the way. Returns every pose at every
// step, as raw bits.
std::vector<std::uint32_t> replay(bool with_picks) {
    Table t;
    std::deque<Transform> ts;
    std::vector<Body*> cards;
    for (int i = 0; i < 8; ++i) {
        ts.emplace_back(QVector3D(0.3f * i, 10 + 0.03f * i, -20 + 0.5f * i), rotation_from_euler(0, 10.0f * i, 0));
        cards.push_back(&t.physics.add_box(ts.back(), {.size = card_size, .mass = 0.01f, .layer = Layer::cards}));
        cards.back()->set_velocity({5.0f * (i % 3) - 5, -85, 100 + 7.0f * i});
        cards.back()->set_angular_velocity({0, 30.0f * i, 0});
    }
    int collisions = 0;
    for (Body* b : cards) b->on_collision([&](Body&) { ++collisions; });

    std::vector<std::uint32_t> out;
    for (int step = 0; step < 300; ++step) {
        if (step == 40) {
            cards[3]->set_kinematic(true);
            ts[3].set_position({0, 6, 0});
        }
        if (step == 60) cards[5]->set_collider_enabled(false);
        if (step == 80) {
            cards[5]->set_collider_enabled(true);
            ts[5].set_position({1, 4, 1});
            cards[3]->set_kinematic(false);
            cards[3]->set_velocity({0, -120, 50});
        }
        if (with_picks) t.physics.raycast({0, 30, 0}, {0.01f * step, -1, 0});
        t.physics.step();
        for (const Transform& tr : ts) {
            const Pose p = tr.pose();
            const float f[] = {p.position.x(), p.position.y(), p.position.z(), p.rotation.scalar(),
                               p.rotation.x(),  p.rotation.y(),  p.rotation.z()};
            for (float v : f) {
                std::uint32_t bits;
                std::memcpy(&bits, &v, sizeof bits);
                out.push_back(bits);
            }
        }
    }
    out.push_back(static_cast<std::uint32_t>(collisions));
    return out;
}

TEST(Physics, SameInputsGiveBitIdenticalSteps) {
    const auto first = replay(false);
    EXPECT_EQ(replay(false), first);
    EXPECT_EQ(replay(true), first);  // picks between steps leave the simulation alone
    EXPECT_GT(first.back(), 8u);     // the throw did hit the cloth and other cards
}

TEST(Physics, HandlersMayRemoveBodies) {
    Table t;
    Transform a_t({0, 1, 0});
    Transform b_t({10, 1, 0});
    Body& a = t.physics.add_box(a_t, {.size = card_size});
    Body& b = t.physics.add_box(b_t, {.size = card_size});
    int calls = 0;
    // Both land in the same step; the first report removes both, so no stale report follows.
    auto remove_both = [&](Body&) {
        ++calls;
        t.physics.remove(a);
        t.physics.remove(b);
    };
    a.on_collision(remove_both);
    b.on_collision(remove_both);
    for (int i = 0; i < 100; ++i) t.physics.step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(t.physics.body_count(), 1u);
}

}  // namespace
}  // namespace engine
