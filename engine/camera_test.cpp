#include "camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "physics.h"

namespace engine {
namespace {

void expect_near(QVector3D a, QVector3D b, float tol) {
    EXPECT_LT((a - b).length(), tol) << "(" << a.x() << ", " << a.y() << ", " << a.z() << ") vs (" << b.x() << ", "
                                     << b.y() << ", " << b.z() << ")";
}

QVector3D mirror(QVector3D v) { return {v.x(), v.y(), -v.z()}; }

// A camera above and behind the local user's hand, looking down at the table.
Camera table_camera() {
    Camera c;
    c.set_viewport(720, 1280);
    c.set_field_of_view(60);
    c.set_clip_planes(0.3f, 500);
    c.set_position({0, 45, -55});
    c.look_at({0, 0, -5});
    return c;
}

TEST(Camera, KnownProjections) {
    Camera c;  // at the origin looking along +z
    c.set_viewport(720, 1280);
    c.set_field_of_view(60);
    const float t = static_cast<float>(std::tan(std::numbers::pi / 6));  // half the view's height at depth 1
    const float a = 720.0f / 1280.0f;
    struct Case {
        QVector3D world, screen;
    };
    const Case cases[] = {
        {{0, 0, 10}, {360, 640, 10}},            // on the optical axis: the centre
        {{0, 10 * t, 10}, {360, 0, 10}},         // top edge of the frustum: y = 0
        {{0, -10 * t, 10}, {360, 1280, 10}},     // bottom edge
        {{10 * t * a, 0, 10}, {720, 640, 10}},   // right edge (x right, as for the user)
        {{-5 * t * a, 2.5f * t, 5}, {0, 320, 5}},
    };
    for (const auto& k : cases) expect_near(c.world_to_screen(k.world), k.screen, 1e-3f);

    const Camera tc = table_camera();
    const float tan_half = t;
    for (float d : {1.0f, 20.0f, 100.0f}) {
        // Float positions some 70 units from the origin: a hundredth of a pixel at depth 1.
        expect_near(tc.world_to_screen(tc.position() + tc.forward() * d), {360, 640, d}, 1e-2f);
        const QVector3D up = tc.rotation().rotatedVector({0, 1, 0});
        expect_near(tc.world_to_screen(tc.position() + (tc.forward() + up * tan_half) * d), {360, 0, d}, 1e-2f);
    }
}

TEST(Camera, ScreenAndWorldRoundTrips) {
    const Camera c = table_camera();
    for (float px : {0.0f, 180.0f, 360.0f, 719.5f})
        for (float py : {0.0f, 640.0f, 1279.0f})
            for (float depth : {0.3f, 7.5f, 40.0f, 300.0f}) {
                const QVector3D screen(px, py, depth);
                const QVector3D world = c.screen_to_world(screen);
                const QVector3D back = c.world_to_screen(world);
                EXPECT_NEAR(back.x(), px, 2e-2f);
                EXPECT_NEAR(back.y(), py, 2e-2f);
                EXPECT_NEAR(back.z(), depth, 1e-4f * depth + 1e-4f);
                // and the ray through the pixel passes through the same point
                const Ray r = c.screen_ray(px, py);
                const QVector3D off = world - r.origin;
                expect_near(off - r.direction * QVector3D::dotProduct(off, r.direction), {}, 1e-4f * depth + 1e-4f);
            }
    for (const QVector3D& w : {QVector3D(-8.4f, 6.45f, -25.27f), QVector3D(0, 0, 0), QVector3D(14, 10, 4)})
        expect_near(c.screen_to_world(c.world_to_screen(w)), w, 1e-3f);
}

TEST(Camera, PickThroughAPixel) {
    const Camera c = table_camera();
    Physics physics;
    Transform cloth_t({0, -1, 0});
    Body& cloth = physics.add_box(cloth_t, {.size = {200, 2, 200}, .mass = 0, .layer = Layer::table});
    Transform card_t({3.6f, 8, -23.5f}, rotation_from_euler(52, 0, 0));
    Body& card = physics.add_box(card_t, {.size = {4.4f, 6.2f, 0.02f}, .kinematic = true, .layer = Layer::hand});

    const QVector3D on_card = c.world_to_screen(card_t.position());
    const QVector3D beside = c.world_to_screen({-20, 0, 10});
    struct Case {
        QVector3D pixel;
        const Body* want;
    };
    for (const auto& k : {Case{on_card, &card}, Case{beside, &cloth}}) {
        const auto hit = physics.raycast(c.screen_ray(k.pixel.x(), k.pixel.y()), c.far_plane());
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->body, k.want);
    }
    EXPECT_FALSE(physics.raycast(c.screen_ray(on_card.x(), on_card.y()), c.far_plane(), Layer::cards));
}

TEST(Camera, RenderViewIsTheSameCameraInTheSceneFrame) {
    const Camera c = table_camera();
    const CameraView v = c.render_view();
    EXPECT_EQ(v.position, mirror(c.position()));
    // Qt Quick 3D cameras look down their local -z with +y up.
    expect_near(v.rotation.rotatedVector({0, 0, -1}), mirror(c.forward()), 1e-5f);
    expect_near(v.rotation.rotatedVector({0, 1, 0}), mirror(c.rotation().rotatedVector({0, 1, 0})), 1e-5f);
    EXPECT_EQ(v.field_of_view, 60);
    EXPECT_EQ(v.clip_near, 0.3f);
    EXPECT_EQ(v.clip_far, 500);
}

}  // namespace
}  // namespace engine
