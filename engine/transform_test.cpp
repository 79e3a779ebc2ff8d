#include "transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace engine {
namespace {

void expect_near(QVector3D a, QVector3D b, float tol = 1e-4f) {
    EXPECT_LT((a - b).length(), tol) << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x() << ", "
                                     << b.y() << ", " << b.z() << ")";
}

QVector3D mirror(QVector3D v) { return {v.x(), v.y(), -v.z()}; }

TEST(Euler, ReadBackInRangeAndSameRotation) {
    struct Case {
        QVector3D in;
        QVector3D read;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{370, -340, 725}, {10, 20, 5}},
        {{52, 0, -30}, {52, 0, 330}},
        {{-105, 90, -93}, {285, 270, 87}},  // |x| > 90 reads as the equivalent with x in range
        {{-100, 0, 0}, {280, 180, 180}},
        {{89.9f, 10, 20}, {89.9f, 10, 20}},  // close to the pole, still exact
        {{-270, 0, 0}, {90, 0, 0}},
        {{90, 30, 0}, {90, 30, 0}},
        {{90, 10, 20}, {90, 350, 0}},  // at the pole only y - z is defined; it all goes to y
        {{-90, 45, 10}, {270, 55, 0}},
        {{0, 0, -1e-5f}, {0, 0, 0}},  // float noise below zero reads as 0, not 359.99999
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "in " << c.in.x() << ", " << c.in.y() << ", " << c.in.z());
        const QQuaternion q = rotation_from_euler(c.in);
        const QVector3D e = euler_from_rotation(q);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_NEAR(delta_angle(e[i], c.read[i]), 0.0f, 2e-3f) << "axis " << i << " read " << e[i];
        }
        EXPECT_LT(angle_between(rotation_from_euler(e), q), 1e-3f);
    }
}

TEST(Euler, AppliedZThenXThenYInALeftHandedFrame) {
    const QQuaternion composed = QQuaternion::fromAxisAndAngle(0, 1, 0, 40) * QQuaternion::fromAxisAndAngle(1, 0, 0, 30) *
                                 QQuaternion::fromAxisAndAngle(0, 0, 1, 50);
    EXPECT_LT(angle_between(rotation_from_euler(30, 40, 50), composed), 1e-4f);

    struct Case {
        QVector3D euler, forward, up;
    };
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},    // turning right: forward becomes right
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},   // pitching down: forward points to the floor
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},   // rolling: up leans to the left
    };
    for (const auto& c : cases) {
        Transform t;
        t.set_euler(c.euler);
        expect_near(t.forward(), c.forward);
        expect_near(t.up(), c.up);
    }
}

TEST(Angles, ScalarHelpers) {
    struct Repeat {
        float t, length, want;
    };
    for (const auto& c : {Repeat{370, 360, 10}, Repeat{-10, 360, 350}, Repeat{360, 360, 0}, Repeat{-1e-7f, 360, 0},
                          Repeat{7.5f, 2, 1.5f}})
        EXPECT_FLOAT_EQ(repeat(c.t, c.length), c.want) << c.t;

    struct Delta {
        float a, b, want;
    };
    for (const auto& c : {Delta{0, 90, 90}, Delta{90, 0, -90}, Delta{350, 10, 20}, Delta{10, 350, -20}, Delta{0, 180, 180},
                          Delta{180, 0, 180}, Delta{0, 540, 180}, Delta{720, -1, -1}})
        EXPECT_FLOAT_EQ(delta_angle(c.a, c.b), c.want) << c.a << " -> " << c.b;

    struct Move {
        float current, target, step, want;
    };
    for (const auto& c : {Move{0, 10, 3, 3}, Move{0, -10, 3, -3}, Move{9, 10, 3, 10}, Move{10, 10, 0, 10}})
        EXPECT_EQ(move_towards(c.current, c.target, c.step), c.want);
    for (const auto& c : {Move{350, 10, 5, 355}, Move{350, 10, 30, 10}, Move{10, 350, 5, 5}, Move{0, 359, 0.5f, -0.5f},
                          Move{291, 291.04f, 2, 291.04f}})
        EXPECT_FLOAT_EQ(move_towards_angle(c.current, c.target, c.step), c.want) << c.current << " -> " << c.target;

    EXPECT_TRUE(approximately(1.0f, 1.0f + 1e-7f));
    EXPECT_TRUE(approximately(0.0f, 1e-7f));
    EXPECT_FALSE(approximately(1.0f, 1.0001f));
    EXPECT_FALSE(approximately(0.0f, 1e-5f));
}

TEST(MoveTowards, ReachesTargetExactlyWithoutOvershoot) {
    struct Case {
        QVector3D from, to;
        float step;
        int calls;  // calls until the result is the target
    };
    const Case cases[] = {
        {{0, 0, 0}, {3, 4, 0}, 1, 5},
        {{0, 0, 0}, {3, 4, 0}, 0.7f, 8},
        {{1, 2, 3}, {1, 2, 3}, 0.5f, 1},
        {{-8.4f, 6.45f, -25.27f}, {0, 25, -25}, 100.0f / 30, 7},
        {{0, 0, 0}, {0, 0, 1}, 5, 1},
    };
    for (const auto& c : cases) {
        QVector3D p = c.from;
        float left = (c.to - c.from).length();
        int calls = 0;
        do {
            p = move_towards(p, c.to, c.step);
            ++calls;
            const float now = (c.to - p).length();
            EXPECT_NEAR(now, std::max(left - c.step, 0.0f), 1e-4f);
            left = now;
        } while (p != c.to && calls < 1000);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(RotateTowards, ShortestArcBoundedStepsExactArrival) {
    struct Case {
        QVector3D from, to;
        float step;
        bool negate_target;  // the same rotation with the opposite quaternion sign
        int calls;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 90, 0}, 7, false, 13},
        {{0, 350, 0}, {0, 10, 0}, 3, false, 7},  // 20 degrees the short way, not 340
        {{0, 0, 0}, {0, 179, 0}, 10, false, 18},
        {{0, 0, 0}, {0, 30, 0}, 4, true, 8},
        {{-90, 0, 90}, {-105, 90, -93}, 800.0f / 30, false, 4},
        {{10, 20, 30}, {10, 20, 30}, 5, false, 1},  // already there: done on the first call
        {{10, 20, 30}, {10, 20, 30}, 5, true, 1},
        {{0, 0, 0}, {0, 0, 0.01f}, 0.05f, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "to " << c.to.x() << ", " << c.to.y() << ", " << c.to.z());
        const QQuaternion from = rotation_from_euler(c.from);
        const QQuaternion to = c.negate_target ? -rotation_from_euler(c.to) : rotation_from_euler(c.to);
        const float total = angle_between(from, to);
        QQuaternion q = from;
        int calls = 0;
        do {
            const QQuaternion next = rotate_towards(q, to, c.step);
            EXPECT_LE(angle_between(q, next), c.step + 1e-3f);
            // On the arc from `from` to `to`: the two parts add up to the whole.
            EXPECT_NEAR(angle_between(from, next) + angle_between(next, to), total, 1e-2f);
            q = next;
            ++calls;
        } while (!(q == to) && calls < 1000);
        EXPECT_EQ(calls, c.calls);
    }
    // A zero or negative bound does not move.
    const QQuaternion a = rotation_from_euler(0, 0, 0);
    const QQuaternion b = rotation_from_euler(0, 90, 0);
    EXPECT_EQ(rotate_towards(a, b, 0), a);
    EXPECT_EQ(rotate_towards(a, b, -5), a);
}

TEST(Transform, HierarchyKeepsOrReinterpretsTheWorldPose) {
    auto deck = std::make_unique<Transform>(QVector3D(10, 0, 0), rotation_from_euler(0, 90, 0));
    Transform card({0, 0, 1});
    EXPECT_TRUE(card.set_parent(deck.get(), false));  // keeps local values: one unit ahead of the deck
    expect_near(card.position(), {11, 0, 0});
    expect_near(card.euler_angles(), {0, 90, 0});

    deck->set_local_scale({2, 2, 2});
    expect_near(card.position(), {12, 0, 0});
    card.set_position({10, 0, 0});
    expect_near(card.local_position(), {0, 0, 0});

    deck->set_local_scale({1, 1, 1});
    card.set_local_euler(-75, 90, -90);
    const Pose world = card.pose();
    Transform other({0, 5, 0}, rotation_from_euler(10, 0, 0));
    EXPECT_TRUE(card.set_parent(&other));  // keeps the world pose
    expect_near(card.position(), world.position);
    EXPECT_LT(angle_between(card.rotation(), world.rotation), 1e-3f);
    EXPECT_FALSE(other.set_parent(&card));  // would be a cycle

    EXPECT_TRUE(card.set_parent(deck.get()));
    EXPECT_EQ(deck->children().size(), 1u);
    EXPECT_TRUE(other.children().empty());
    deck.reset();  // the child stays where it was, unparented
    EXPECT_EQ(card.parent(), nullptr);
    expect_near(card.position(), world.position);
}

TEST(Transform, RotateAroundAPivot) {
    Transform t({1, 0, 0});
    t.rotate_around({0, 0, 0}, {0, 1, 0}, 90);
    expect_near(t.position(), {0, 0, -1});  // clockwise seen from above, in a left-handed frame
    expect_near(t.euler_angles(), {0, 90, 0});

    // A card turning about its own forward axis through a point off its centre.
    const QVector3D start(2, 3, 4);
    Transform card(start, rotation_from_euler(52, 0, 0));
    const QVector3D pivot = start + card.right();
    for (int i = 0; i < 9; ++i) card.rotate_around(pivot, card.forward(), -20);
    expect_near(card.position(), 2 * pivot - start);  // half a turn: mirrored through the pivot
    EXPECT_NEAR(card.euler_angles().z(), 180.0f, 1e-2f);
}

TEST(RenderFrame, MirrorsPointsBothWays) {
    const Pose poses[] = {
        {{0, 0, 0}, {}},
        {{-5, 10, -31}, rotation_from_euler(-90, 0, 90)},
        {{3.6f, 8, -23.5f}, rotation_from_euler(52, 0, 0)},
        {{14, 10, 4}, rotation_from_euler(90, 90, 0)},
    };
    const QVector3D points[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}, {1.5f, -2, 0.25f}};
    for (const Pose& p : poses) {
        const Pose scene = to_render(p);
        const Pose back = from_render(scene);
        EXPECT_EQ(back.position, p.position);
        EXPECT_EQ(back.rotation, p.rotation);
        for (const QVector3D& v : points) {
            // A local point placed in the world, then mirrored, lands where the scene node puts the
            // mirrored local point.
            const QVector3D world = p.position + p.rotation.rotatedVector(v);
            const QVector3D in_scene = scene.position + scene.rotation.rotatedVector(mirror(v));
            expect_near(in_scene, mirror(world));
            const QVector3D again = back.position + back.rotation.rotatedVector(v);
            expect_near(again, world);
        }
    }
}

}  // namespace
}  // namespace engine
