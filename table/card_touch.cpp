#include "card_touch.h"

#include <cmath>

#include "drag.h"
#include "geometry.h"
#include "hokm_main.h"

namespace kestrelo {

namespace {
// The faces' corners are rounded by this much of the card's width (the art's 20 of 280 pixels).
constexpr float corner_radius = geometry::card_size.x() * 20.0f / 280.0f;
}  // namespace

float card_face_hit(const engine::Ray& ray, const engine::Pose& card) {
    // The ray in the card's own frame, where the face is the plane z = 0.
    const QQuaternion to_local = card.rotation.conjugated();
    const QVector3D o = to_local.rotatedVector(ray.origin - card.position);
    const QVector3D d = to_local.rotatedVector(ray.direction);
    if (std::abs(d.z()) < 1e-6f) return -1;
    const float t = -o.z() / d.z();
    if (t <= 0) return -1;
    const QVector3D p = o + d * t;
    const float hx = geometry::card_size.x() / 2, hy = geometry::card_size.y() / 2;
    const float ax = std::abs(p.x()), ay = std::abs(p.y());
    if (ax > hx || ay > hy) return -1;
    // In a corner's square, only inside its quarter circle.
    const float cx = ax - (hx - corner_radius), cy = ay - (hy - corner_radius);
    if (cx > 0 && cy > 0 && cx * cx + cy * cy > corner_radius * corner_radius) return -1;
    return t;
}

drag* card_touch::drawn_at(float px, float py) const {
    const engine::Ray ray = t_.camera().screen_ray(px, py);
    drag* best = nullptr;
    float nearest = 0;
    for (drag* c : t_.card) {
        if (!c || !c->shown()) continue;
        const float t = card_face_hit(ray, {c->position(), c->rotation()});
        if (t > 0 && (!best || t < nearest)) {
            best = c;
            nearest = t;
        }
    }
    return best;
}

void card_touch::pointer_down(float px, float py) {
    drag* top = drawn_at(px, py);
    pressed_ = top && top->collider() ? top : nullptr;
    if (pressed_) {
        pressed_->pointer_down(px, py);
        return;
    }
    // A card of the hand that is not to be played now: it says why and stays.
    if (top && top->layer() == engine::Layer::hand) t_.hand_card_refused(*top);
}

void card_touch::pointer_move(float px, float py) {
    if (pressed_) pressed_->pointer_drag(px, py);
}

void card_touch::pointer_up() {
    if (pressed_) pressed_->pointer_up();
    pressed_ = nullptr;
}

}  // namespace kestrelo
