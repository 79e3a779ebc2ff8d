#pragma once

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>
#include <vector>

#include "angles.h"

// Positions, rotations and the node hierarchy of the 3-D table.
//
// Frame: the world frame of the game logic is left-handed: x to the right of the local user, y up,
// z away from the user. An object's local axes follow the same convention: right (+x), up (+y),
// forward (+z). A positive angle about an axis turns clockwise when looking along that axis, so a
// yaw of +90 degrees turns forward (+z) into right (+x). Numerically that is ordinary quaternion and
// matrix algebra on the coordinates; only the picture is mirrored. The Qt Quick 3D scene is
// right-handed; to_render()/from_render() are the only crossing between the two.
//
// Euler angles are in degrees and applied z first, then x, then y (about the fixed world axes), so
// euler (x, y, z) is the rotation Ry(y) * Rx(x) * Rz(z). Read back, each angle lies in [0, 360) and
// x is in [0, 90] or [270, 360).
namespace engine {

struct Pose {
    QVector3D position;
    QQuaternion rotation;
};

struct Ray {
    QVector3D origin;
    QVector3D direction;  // unit length

    QVector3D at(float distance) const { return origin + direction * distance; }
};

// Euler angles (degrees) to a rotation and back.
QQuaternion rotation_from_euler(QVector3D degrees);
inline QQuaternion rotation_from_euler(float x, float y, float z) { return rotation_from_euler({x, y, z}); }
QVector3D euler_from_rotation(const QQuaternion& q);

// The rotation whose forward (+z) points along forward and whose up is as close to up as it can be.
QQuaternion look_rotation(QVector3D forward, QVector3D up = {0, 1, 0});

// Angle in degrees, in [0, 180], of the smallest rotation taking a to b.
float angle_between(const QQuaternion& a, const QQuaternion& b);

// Steps current towards target by at most max_delta (world units); returns target itself once
// within reach, so arrival can be tested for equality.
QVector3D move_towards(QVector3D current, QVector3D target, float max_delta);

// Turns from towards to along the shortest arc by at most max_degrees (negative counts as zero);
// returns `to` itself once within reach.
QQuaternion rotate_towards(const QQuaternion& from, const QQuaternion& to, float max_degrees);

// The render boundary: a pose in the left-handed world frame to Qt Quick 3D's right-handed scene
// frame and back (a mirror through the z = 0 plane). A mesh drawn with the converted pose appears
// mirrored along its own z axis, so a surface facing local -z here faces local +z in the scene.
// Scale is unchanged by the crossing.
Pose to_render(const Pose& world);
Pose from_render(const Pose& scene);

// An object's place in the world: local position, rotation and scale relative to an optional
// parent. A transform is an identity (each card, the deck and the camera hold one; physics bodies
// refer to one), so it is neither copied nor moved. Destroying a child unlinks it from its parent;
// destroying a parent leaves its children unparented at their world pose.
class Transform {
public:
    Transform() = default;
    explicit Transform(QVector3D position, const QQuaternion& rotation = {})
        : local_position_(position), local_rotation_(rotation.normalized()) {}
    ~Transform();
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    // World pose.
    QVector3D position() const;
    void set_position(QVector3D p);
    QQuaternion rotation() const;
    void set_rotation(const QQuaternion& q);
    QVector3D euler_angles() const { return euler_from_rotation(rotation()); }
    void set_euler(float x, float y, float z) { set_rotation(rotation_from_euler(x, y, z)); }
    void set_euler(QVector3D degrees) { set_rotation(rotation_from_euler(degrees)); }
    Pose pose() const { return {position(), rotation()}; }
    void set_pose(const Pose& p);

    // Relative to the parent (the world when there is none).
    QVector3D local_position() const { return local_position_; }
    void set_local_position(QVector3D p) { local_position_ = p; }
    QQuaternion local_rotation() const { return local_rotation_; }
    void set_local_rotation(const QQuaternion& q) { local_rotation_ = q.normalized(); }
    QVector3D local_euler_angles() const { return euler_from_rotation(local_rotation_); }
    void set_local_euler(float x, float y, float z) { set_local_rotation(rotation_from_euler(x, y, z)); }
    void set_local_euler(QVector3D degrees) { set_local_rotation(rotation_from_euler(degrees)); }
    QVector3D local_scale() const { return local_scale_; }
    void set_local_scale(QVector3D s) { local_scale_ = s; }
    // Product of the scales up the hierarchy (exact while rotations keep axes aligned).
    QVector3D lossy_scale() const;

    // World directions of the local axes (unit length).
    QVector3D right() const { return rotation().rotatedVector({1, 0, 0}); }
    QVector3D up() const { return rotation().rotatedVector({0, 1, 0}); }
    QVector3D forward() const { return rotation().rotatedVector({0, 0, 1}); }

    void translate(QVector3D world_delta) { set_position(position() + world_delta); }
    // Turns about a world axis through a world point: both position and rotation change.
    void rotate_around(QVector3D point, QVector3D axis, float degrees);

    // Hierarchy. With keep_world the world pose stays as it was; otherwise the local values are kept
    // and now read relative to the new parent. Refuses (returns false) to make a cycle.
    Transform* parent() const { return parent_; }
    bool set_parent(Transform* parent, bool keep_world = true);
    const std::vector<Transform*>& children() const { return children_; }

    QMatrix4x4 local_to_world() const;
    QVector3D transform_point(QVector3D local) const { return local_to_world().map(local); }
    QVector3D inverse_transform_point(QVector3D world) const { return local_to_world().inverted().map(world); }

private:
    QVector3D local_position_;
    QQuaternion local_rotation_;
    QVector3D local_scale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
};

}  // namespace engine
