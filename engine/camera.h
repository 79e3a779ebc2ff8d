#pragma once

#include <QMatrix4x4>
#include <QQuaternion>
#include <QVector3D>

#include "layers.h"
#include "transform.h"

// The one perspective camera of the table, shared by the logic (drag maths, picks) and the renderer
// (which takes its PerspectiveCamera from render_view()), so a world point and the pixel it is drawn
// at always agree.
//
// Frames: position and rotation are in the left-handed world frame of transform.h; the camera looks
// along its forward (+z) with its up (+y) towards the top of the screen. Screen points are in
// pixels of the view, origin at the top-left corner, y down (as pointer events report them), and
// their z is the depth: the distance from the camera along its forward axis, in world units.
namespace engine {

// What a Qt Quick 3D PerspectiveCamera needs, in the scene frame: position, rotation,
// fieldOfView (vertical, the default orientation), clipNear, clipFar.
struct CameraView {
    QVector3D position;
    QQuaternion rotation;
    float field_of_view;
    float clip_near;
    float clip_far;
};

class Camera {
public:
    QVector3D position() const { return pose_.position; }
    void set_position(QVector3D p) { pose_.position = p; }
    QQuaternion rotation() const { return pose_.rotation; }
    void set_rotation(const QQuaternion& q) { pose_.rotation = q.normalized(); }
    void set_euler(float x, float y, float z) { set_rotation(rotation_from_euler(x, y, z)); }
    QVector3D euler_angles() const { return euler_from_rotation(pose_.rotation); }
    void look_at(QVector3D target, QVector3D up = {0, 1, 0}) { set_rotation(look_rotation(target - pose_.position, up)); }
    QVector3D forward() const { return pose_.rotation.rotatedVector({0, 0, 1}); }

    float field_of_view() const { return fov_; }  // vertical, degrees
    void set_field_of_view(float degrees) { fov_ = degrees; }
    float near_plane() const { return near_; }
    float far_plane() const { return far_; }
    void set_clip_planes(float near_plane, float far_plane) {
        near_ = near_plane;
        far_ = far_plane;
    }

    // Size of the view in the same pixels as the pointer events it receives.
    float width() const { return width_; }
    float height() const { return height_; }
    void set_viewport(float width, float height) {
        width_ = width;
        height_ = height;
    }
    float aspect() const { return width_ / height_; }

    // The layers this camera draws.
    LayerMask layers() const { return layers_; }
    void set_layers(LayerMask m) { layers_ = m; }

    // World to camera space (left-handed, +z forward) and camera space to clip space (OpenGL style:
    // x and y in [-1, 1] inside the view, w = depth).
    QMatrix4x4 view_matrix() const;
    QMatrix4x4 projection_matrix() const;

    // (px, py, depth). A point behind the camera has a negative depth and a meaningless pixel.
    QVector3D world_to_screen(QVector3D world) const;
    // The world point at pixel (px, py) lying depth units in front of the camera.
    QVector3D screen_to_world(float px, float py, float depth) const;
    QVector3D screen_to_world(QVector3D screen) const { return screen_to_world(screen.x(), screen.y(), screen.z()); }
    // The ray through pixel (px, py), starting on the near plane, for picks.
    Ray screen_ray(float px, float py) const;

    CameraView render_view() const;

private:
    Pose pose_;
    float fov_ = 60;
    float near_ = 0.3f;
    float far_ = 1000;
    float width_ = 720;
    float height_ = 1280;
    LayerMask layers_ = table_camera_layers;
};

}  // namespace engine
