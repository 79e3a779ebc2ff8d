#include "transform.h"

#include <QMatrix3x3>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float to_degrees = static_cast<float>(180.0 / std::numbers::pi);

// Float noise around zero must read as 0, not as 359.9999: a caller comparing read-back angles with
// a target of 0 would otherwise see a distance of a full turn.
float wrap_degrees(float a) {
    constexpr float snap = 1e-3f;
    float r = repeat(a, 360.0f);
    return r > 360.0f - snap ? 0.0f : r;
}

}  // namespace

QQuaternion rotation_from_euler(QVector3D degrees) {
    // Qt's convention is the same: roll (z), then pitch (x), then yaw (y).
    return QQuaternion::fromEulerAngles(degrees.x(), degrees.y(), degrees.z());
}

QVector3D euler_from_rotation(const QQuaternion& q) {
    // Read from the rotation matrix with atan2 throughout. QQuaternion::toEulerAngles snaps pitches
    // within about 0.1 degrees of +-90 onto the pole, which is coarser than the turn tolerances the
    // table compares with. R = Ry * Rx * Rz gives m12 = -sin x, m10 = cos x sin z, m11 = cos x cos z,
    // m02 = sin y cos x, m22 = cos y cos x.
    const QMatrix3x3 m = q.normalized().toRotationMatrix();
    const float cos_x = std::hypot(m(1, 0), m(1, 1));
    const float x = std::atan2(-m(1, 2), cos_x);
    float y = 0;
    float z = 0;
    if (cos_x > 1e-5f) {
        y = std::atan2(m(0, 2), m(2, 2));
        z = std::atan2(m(1, 0), m(1, 1));
    } else {
        // At the pole only y -+ z is defined; put it all in y (z = 0).
        const float sin_x = m(1, 2) < 0 ? 1.0f : -1.0f;
        y = std::atan2(sin_x * m(0, 1), m(0, 0));
    }
    return {wrap_degrees(x * to_degrees), wrap_degrees(y * to_degrees), wrap_degrees(z * to_degrees)};
}

QQuaternion look_rotation(QVector3D forward, QVector3D up) {
    // Qt builds it from the axes right = up x forward, up' = forward x right: the same numbers our
    // convention needs (forward +z, right +x).
    return QQuaternion::fromDirection(forward, up);
}

float angle_between(const QQuaternion& a, const QQuaternion& b) {
    // atan2 of the relative rotation keeps small angles exact, where acos of a dot product would
    // round everything under about 0.05 degrees to zero.
    const QQuaternion rel = a.normalized().conjugated() * b.normalized();
    return 2.0f * std::atan2(rel.vector().length(), std::abs(rel.scalar())) * to_degrees;
}

QVector3D move_towards(QVector3D current, QVector3D target, float max_delta) {
    const QVector3D diff = target - current;
    const float dist = diff.length();
    if (dist <= max_delta || dist == 0.0f) return target;
    return current + diff * (max_delta / dist);
}

QQuaternion rotate_towards(const QQuaternion& from, const QQuaternion& to, float max_degrees) {
    const float angle = angle_between(from, to);
    const float step = std::max(max_degrees, 0.0f);
    if (angle <= step) return to;
    // slerp takes the shorter way (it flips `to` when the dot product is negative).
    return QQuaternion::slerp(from, to, step / angle).normalized();
}

Pose to_render(const Pose& world) {
    // Mirror through z = 0: a point (x, y, z) goes to (x, y, -z), and a rotation R to M R M with
    // M = diag(1, 1, -1), which for a quaternion negates the x and y parts. Applying it twice is the
    // identity, so from_render is the same map.
    const QVector3D p = world.position;
    const QQuaternion& q = world.rotation;
    return {{p.x(), p.y(), -p.z()}, {q.scalar(), -q.x(), -q.y(), q.z()}};
}

Pose from_render(const Pose& scene) { return to_render(scene); }

Transform::~Transform() {
    for (Transform* c : children_) {
        const Pose world = c->pose();
        c->parent_ = nullptr;
        c->set_pose(world);
    }
    if (parent_) std::erase(parent_->children_, this);
}

QMatrix4x4 Transform::local_to_world() const {
    QMatrix4x4 m;
    m.translate(local_position_);
    m.rotate(local_rotation_);
    m.scale(local_scale_);
    return parent_ ? parent_->local_to_world() * m : m;
}

QVector3D Transform::position() const {
    return parent_ ? parent_->local_to_world().map(local_position_) : local_position_;
}

void Transform::set_position(QVector3D p) {
    local_position_ = parent_ ? parent_->local_to_world().inverted().map(p) : p;
}

QQuaternion Transform::rotation() const {
    return parent_ ? (parent_->rotation() * local_rotation_).normalized() : local_rotation_;
}

void Transform::set_rotation(const QQuaternion& q) {
    local_rotation_ = parent_ ? (parent_->rotation().conjugated() * q).normalized() : q.normalized();
}

void Transform::set_pose(const Pose& p) {
    set_position(p.position);
    set_rotation(p.rotation);
}

QVector3D Transform::lossy_scale() const { return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_; }

void Transform::rotate_around(QVector3D point, QVector3D axis, float degrees) {
    const QQuaternion turn = QQuaternion::fromAxisAndAngle(axis, degrees);
    const Pose p = pose();
    set_pose({point + turn.rotatedVector(p.position - point), turn * p.rotation});
}

bool Transform::set_parent(Transform* parent, bool keep_world) {
    if (parent == parent_) return true;
    for (Transform* t = parent; t; t = t->parent_)
        if (t == this) return false;
    const Pose world = pose();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    if (keep_world) set_pose(world);
    return true;
}

}  // namespace engine
