#pragma once

#include <QVector3D>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "layers.h"
#include "transform.h"

class btBoxShape;
class btRigidBody;

// Rigid-body physics on Bullet, in the world frame of transform.h (units of length, seconds,
// degrees). The world runs fixed steps of 0.02 s accumulated from frame times; a body's Transform is
// the truth for the game code: after each step the simulated bodies' poses are written into their
// transforms, and a transform the game code has moved (a kinematic card carried by its motion, or a
// body put somewhere by hand) is carried into the simulation before the next step.
//
// Same inputs, same results: the world is single-threaded, bodies are stepped and reported in the
// order they were added, and nothing reads the clock. Two worlds built and driven the same way
// produce bit-identical poses at every step.
namespace engine {

class Physics;

struct BoxDesc {
    QVector3D size{1, 1, 1};  // full extents along the transform's local axes, world units
    float mass = 1;           // 0 makes a static body (the cloth); it never moves under physics
    bool kinematic = false;   // held still: moved only through its transform
    bool collider_enabled = true;
    Layer layer = Layer::default_layer;
    float friction = 0.6f;
    float restitution = 0;
    float linear_damping = 0;      // fraction of velocity lost per second
    float angular_damping = 0.05f;
};

// A box-shaped rigid body owned by a Physics world and bound to a Transform that outlives it.
class Body {
public:
    ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    std::uint64_t id() const { return id_; }  // increasing in order of creation, never reused
    Transform& transform() const { return *transform_; }
    QVector3D size() const { return size_; }
    float mass() const { return mass_; }
    bool is_static() const { return mass_ <= 0; }

    Layer layer() const { return layer_; }
    void set_layer(Layer l) { layer_ = l; }

    // A kinematic body ignores gravity and contacts and follows its transform; switching either way
    // starts the body from rest.
    bool kinematic() const { return kinematic_; }
    void set_kinematic(bool on);

    // With the collider off the body touches nothing and no ray finds it; a dynamic body still falls.
    bool collider_enabled() const { return collider_enabled_; }
    void set_collider_enabled(bool on);

    // Instant change of velocity (world units per second); ignored for static and kinematic bodies.
    QVector3D velocity() const;
    void set_velocity(QVector3D v);
    // Degrees per second about each world axis; same rules as set_velocity.
    QVector3D angular_velocity() const;
    void set_angular_velocity(QVector3D degrees_per_second);

    // Bullet puts bodies that have come to rest to sleep; any push or move wakes them.
    bool sleeping() const;

    // Called once when this body starts touching another one, on the caller's thread after the
    // physics step in which the contact began (never from inside the solver). A pair that stays in
    // contact is not reported again until it has separated. The handler may change, add or remove
    // bodies, this one and `other` included; a body removed by an earlier handler is not reported.
    void on_collision(std::function<void(Body& other)> handler) { on_collision_ = std::move(handler); }

    void* user_data() const { return user_data_; }
    void set_user_data(void* p) { user_data_ = p; }

private:
    friend class Physics;
    Body(Physics& world, std::uint64_t id, Transform& t, const BoxDesc& desc);
    void rejoin();  // re-enters the Bullet world with flags and filters matching the current mode

    Physics* world_;
    std::uint64_t id_;
    Transform* transform_;
    QVector3D size_;
    float mass_;
    bool kinematic_;
    bool collider_enabled_;
    Layer layer_;
    std::unique_ptr<btBoxShape> shape_;
    std::unique_ptr<btRigidBody> body_;
    Pose synced_;  // the transform's pose as last exchanged with the simulation
    std::function<void(Body&)> on_collision_;
    void* user_data_ = nullptr;
};

struct RayHit {
    Body* body;
    QVector3D point;
    QVector3D normal;
    float distance;
};

class Physics {
public:
    struct Settings {
        QVector3D gravity{0, -9.81f, 0};
        double fixed_step = 0.02;     // seconds of simulated time per step
        int max_steps_per_frame = 8;  // a longer frame drops the time beyond this many steps
    };

    Physics();
    explicit Physics(const Settings& settings);
    ~Physics();
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;

    // The body starts at its transform's pose. It lives until remove() or the end of the world.
    Body& add_box(Transform& transform, const BoxDesc& desc);
    void remove(Body& body);
    std::size_t body_count() const { return bodies_.size(); }

    // Advances by a frame of dt seconds: runs as many fixed steps as the accumulated time allows
    // (at most max_steps_per_frame) and returns how many ran.
    int step_frame(double dt);
    // One fixed step: transforms into the simulation, simulate, poses back out, then contact reports.
    void step();
    std::uint64_t steps() const { return steps_; }
    double fixed_step() const { return settings_.fixed_step; }

    QVector3D gravity() const { return settings_.gravity; }
    void set_gravity(QVector3D g);

    // Nearest enabled collider on the layers in mask hit by the ray within max_distance. Tests the
    // bodies where their transforms are now (what is drawn), and leaves the simulation untouched.
    std::optional<RayHit> raycast(QVector3D origin, QVector3D direction, float max_distance = 1e4f,
                                  LayerMask mask = LayerMask::all()) const;
    std::optional<RayHit> raycast(const Ray& ray, float max_distance = 1e4f, LayerMask mask = LayerMask::all()) const {
        return raycast(ray.origin, ray.direction, max_distance, mask);
    }

private:
    friend class Body;
    struct World;
    void sync_in();
    void sync_out();
    void report_contacts();
    Body* find(std::uint64_t id) const;

    Settings settings_;
    std::unique_ptr<World> world_;
    std::vector<std::unique_ptr<Body>> bodies_;  // in id order
    std::vector<std::pair<std::uint64_t, std::uint64_t>> touching_;  // sorted (lower id, higher id)
    std::uint64_t next_id_ = 1;
    std::uint64_t steps_ = 0;
    double accumulator_ = 0;
};

}  // namespace engine
