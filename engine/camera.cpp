#include "camera.h"

#include <QVector4D>

namespace engine {

QMatrix4x4 Camera::view_matrix() const {
    QMatrix4x4 m;
    m.rotate(pose_.rotation.conjugated());
    m.translate(-pose_.position);
    return m;
}

QMatrix4x4 Camera::projection_matrix() const {
    // Qt's perspective() is OpenGL's, looking down -z; our camera looks down +z, so mirror z first.
    // It is the projection Qt Quick 3D builds for the same vertical field of view and aspect.
    QMatrix4x4 m;
    m.perspective(fov_, aspect(), near_, far_);
    m.scale(1, 1, -1);
    return m;
}

QVector3D Camera::world_to_screen(QVector3D world) const {
    const QVector4D clip = projection_matrix() * view_matrix() * QVector4D(world, 1.0f);
    const float depth = clip.w();
    const float ndc_x = clip.x() / depth;
    const float ndc_y = clip.y() / depth;
    return {(ndc_x + 1.0f) * 0.5f * width_, (1.0f - ndc_y) * 0.5f * height_, depth};
}

QVector3D Camera::screen_to_world(float px, float py, float depth) const {
    // Invert x and y of the projection at a known depth; going through the full inverse matrix would
    // lose precision in the depth, which the projection squeezes towards 1 far from the near plane.
    const QMatrix4x4 p = projection_matrix();
    const float ndc_x = 2.0f * px / width_ - 1.0f;
    const float ndc_y = 1.0f - 2.0f * py / height_;
    const QVector3D local(ndc_x * depth / p(0, 0), ndc_y * depth / p(1, 1), depth);
    return pose_.position + pose_.rotation.rotatedVector(local);
}

Ray Camera::screen_ray(float px, float py) const {
    const QVector3D origin = screen_to_world(px, py, near_);
    return {origin, (origin - pose_.position).normalized()};
}

CameraView Camera::render_view() const {
    // Qt Quick 3D cameras look down their local -z; the mirror of the render boundary turns our +z
    // forward into exactly that, so the camera crosses like any other node.
    const Pose scene = to_render(pose_);
    return {scene.position, scene.rotation, fov_, near_, far_};
}

}  // namespace engine
