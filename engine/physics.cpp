#include "physics.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <numbers>

namespace engine {

namespace {

constexpr float degrees_per_radian = static_cast<float>(180.0 / std::numbers::pi);

btVector3 bt(QVector3D v) { return {v.x(), v.y(), v.z()}; }
QVector3D qt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

btTransform bt(const Pose& p) {
    const QQuaternion& q = p.rotation;
    return btTransform(btQuaternion(q.x(), q.y(), q.z(), q.scalar()), bt(p.position));
}

Pose qt(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return {qt(t.getOrigin()), QQuaternion(q.w(), q.x(), q.y(), q.z())};
}

bool same(const Pose& a, const Pose& b) { return a.position == b.position && a.rotation == b.rotation; }

// Broadphase filters: kinematic and static bodies meet only dynamic ones (as in the usual engines:
// a held card passing through the cloth is no contact); a disabled collider meets nothing.
constexpr int static_group = btBroadphaseProxy::StaticFilter;
constexpr int kinematic_group = btBroadphaseProxy::KinematicFilter;
constexpr int dynamic_group = btBroadphaseProxy::DefaultFilter;
constexpr int all_groups = btBroadphaseProxy::AllFilter;
constexpr int fixed_groups = static_group | kinematic_group;

Body* body_of(const btCollisionObject* o) { return static_cast<Body*>(o->getUserPointer()); }

}  // namespace

// Pools for a card table's few dozen bodies: Bullet's defaults (4096 contacts and as many pair
// algorithms) hold about 4 MiB from the start; past these it allocates as it goes, same results.
namespace {
btDefaultCollisionConstructionInfo pool_sizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 1024;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1024;
    return info;
}
}  // namespace

struct Physics::World {
    btDefaultCollisionConfiguration config{pool_sizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

Body::Body(Physics& world, std::uint64_t id, Transform& t, const BoxDesc& desc)
    : world_(&world),
      id_(id),
      transform_(&t),
      size_(desc.size),
      mass_(std::max(desc.mass, 0.0f)),
      kinematic_(desc.kinematic && desc.mass > 0),
      collider_enabled_(desc.collider_enabled),
      layer_(desc.layer),
      shape_(std::make_unique<btBoxShape>(bt(desc.size * 0.5f))),
      synced_(t.pose()) {
    btVector3 inertia(0, 0, 0);
    if (mass_ > 0) shape_->calculateLocalInertia(mass_, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, shape_.get(), inertia);
    info.m_startWorldTransform = bt(synced_);
    info.m_friction = desc.friction;
    info.m_restitution = desc.restitution;
    info.m_linearDamping = desc.linear_damping;
    info.m_angularDamping = desc.angular_damping;
    body_ = std::make_unique<btRigidBody>(info);
    body_->setUserPointer(this);
    // Cards are thin and thrown fast (a card 0.02 thick covers 2 units in a step at 100 units/s):
    // sweep any step longer than half the thinnest side so nothing tunnels through the cloth.
    const float thinnest = std::min({desc.size.x(), desc.size.y(), desc.size.z()}) * 0.5f;
    body_->setCcdMotionThreshold(thinnest);
    body_->setCcdSweptSphereRadius(thinnest * 0.9f);
}

Body::~Body() = default;

void Body::rejoin() {
    btDiscreteDynamicsWorld& w = world_->world_->world;
    if (body_->isInWorld()) w.removeRigidBody(body_.get());
    int flags = body_->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    int group = dynamic_group;
    int mask = all_groups;
    if (is_static()) {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        group = static_group;
        mask = all_groups & ~fixed_groups;
    } else if (kinematic_) {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        group = kinematic_group;
        mask = all_groups & ~fixed_groups;
    }
    body_->setCollisionFlags(flags);
    if (kinematic_ || is_static()) {
        body_->setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        shape_->calculateLocalInertia(mass_, inertia);
        body_->setMassProps(mass_, inertia);
    }
    body_->updateInertiaTensor();
    if (!collider_enabled_) group = mask = 0;
    if (kinematic_)
        body_->forceActivationState(DISABLE_DEACTIVATION);
    else if (!is_static())
        body_->forceActivationState(ACTIVE_TAG);
    body_->setDeactivationTime(0);
    w.addRigidBody(body_.get(), group, mask);  // also gives a dynamic body the world's gravity
}

void Body::set_kinematic(bool on) {
    if (is_static() || on == kinematic_) return;
    kinematic_ = on;
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    rejoin();
}

void Body::set_collider_enabled(bool on) {
    if (on == collider_enabled_) return;
    collider_enabled_ = on;
    rejoin();
}

QVector3D Body::velocity() const { return qt(body_->getLinearVelocity()); }

void Body::set_velocity(QVector3D v) {
    if (is_static() || kinematic_) return;
    body_->setLinearVelocity(bt(v));
    body_->activate(true);
}

QVector3D Body::angular_velocity() const { return qt(body_->getAngularVelocity()) * degrees_per_radian; }

void Body::set_angular_velocity(QVector3D degrees_per_second) {
    if (is_static() || kinematic_) return;
    body_->setAngularVelocity(bt(degrees_per_second / degrees_per_radian));
    body_->activate(true);
}

bool Body::sleeping() const { return !body_->isActive(); }

Physics::Physics() : Physics(Settings{}) {}

Physics::Physics(const Settings& settings) : settings_(settings), world_(std::make_unique<World>()) {
    world_->world.setGravity(bt(settings_.gravity));
}

Physics::~Physics() {
    for (auto& b : bodies_) world_->world.removeRigidBody(b->body_.get());
    bodies_.clear();
}

Body& Physics::add_box(Transform& transform, const BoxDesc& desc) {
    bodies_.push_back(std::unique_ptr<Body>(new Body(*this, next_id_++, transform, desc)));
    Body& b = *bodies_.back();
    b.rejoin();
    return b;
}

void Physics::remove(Body& body) {
    world_->world.removeRigidBody(body.body_.get());
    const std::uint64_t id = body.id_;
    std::erase_if(touching_, [id](const auto& p) { return p.first == id || p.second == id; });
    std::erase_if(bodies_, [id](const auto& b) { return b->id_ == id; });
}

Body* Physics::find(std::uint64_t id) const {
    auto it = std::lower_bound(bodies_.begin(), bodies_.end(), id, [](const auto& b, std::uint64_t v) { return b->id_ < v; });
    return it != bodies_.end() && (*it)->id_ == id ? it->get() : nullptr;
}

void Physics::set_gravity(QVector3D g) {
    settings_.gravity = g;
    world_->world.setGravity(bt(g));
    // The world only updates awake bodies; sleeping ones would keep the old pull.
    for (auto& b : bodies_) {
        if (b->is_static() || b->kinematic_) continue;
        b->body_->setGravity(bt(g));
        b->body_->activate(true);
    }
}

int Physics::step_frame(double dt) {
    if (dt > 0) accumulator_ += dt;
    const double step_length = settings_.fixed_step;
    // A hair of slack so that frames adding up to whole steps (ten frames of 0.02) never leave the
    // last step waiting for a rounding error.
    constexpr double slack = 1e-9;
    int n = 0;
    while (accumulator_ + slack >= step_length && n < settings_.max_steps_per_frame) {
        step();
        accumulator_ -= step_length;
        ++n;
    }
    if (accumulator_ + slack >= step_length) accumulator_ = 0;  // capped: drop the backlog
    accumulator_ = std::max(accumulator_, 0.0);
    return n;
}

void Physics::step() {
    sync_in();
    // maxSubSteps 0: exactly one step of the given length, no interpolation inside Bullet.
    world_->world.stepSimulation(static_cast<btScalar>(settings_.fixed_step), 0);
    ++steps_;
    sync_out();
    report_contacts();
}

void Physics::sync_in() {
    for (auto& b : bodies_) {
        const Pose now = b->transform_->pose();
        if (same(now, b->synced_)) continue;
        // A move by the game code is a teleport: setting both current and previous pose keeps a
        // kinematic body from deriving a velocity out of the jump.
        const btTransform t = bt(now);
        b->body_->setWorldTransform(t);
        b->body_->setInterpolationWorldTransform(t);
        if (!b->is_static() && !b->kinematic_) b->body_->activate(true);
        b->synced_ = now;
    }
}

void Physics::sync_out() {
    for (auto& b : bodies_) {
        if (b->is_static() || b->kinematic_) continue;
        b->transform_->set_pose(qt(b->body_->getWorldTransform()));
        // Remember what the transform reads back (it normalises), so the next sync_in sees no move.
        b->synced_ = b->transform_->pose();
    }
}

void Physics::report_contacts() {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> now;
    btDispatcher& dispatcher = world_->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;
        const Body* a = body_of(m->getBody0());
        const Body* b = body_of(m->getBody1());
        if (!a || !b) continue;
        const std::pair<std::uint64_t, std::uint64_t> key{std::min(a->id_, b->id_), std::max(a->id_, b->id_)};
        const bool was = std::binary_search(touching_.begin(), touching_.end(), key);
        // A new contact needs real touch (distance <= 0); an existing one lasts while Bullet keeps any
        // point for the pair, so a body settling with jitter is not reported over and over.
        bool touch = was;
        for (int j = 0; j < m->getNumContacts() && !touch; ++j)
            if (m->getContactPoint(j).getDistance() <= 0) touch = true;
        if (touch) now.push_back(key);
    }
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<std::pair<std::uint64_t, std::uint64_t>> began;
    std::set_difference(now.begin(), now.end(), touching_.begin(), touching_.end(), std::back_inserter(began));
    touching_ = std::move(now);

    // Handlers may change or remove bodies; look each one up again before calling.
    auto deliver = [this](std::uint64_t self, std::uint64_t other) {
        Body* s = find(self);
        Body* o = find(other);
        if (!s || !o || !s->on_collision_) return;
        auto handler = s->on_collision_;
        handler(*o);
    };
    for (const auto& [a, b] : began) {
        deliver(a, b);
        deliver(b, a);
    }
}

std::optional<RayHit> Physics::raycast(QVector3D origin, QVector3D direction, float max_distance, LayerMask mask) const {
    const float len = direction.length();
    if (len == 0 || max_distance <= 0) return std::nullopt;
    const QVector3D to = origin + direction / len * max_distance;
    btTransform from_t = btTransform::getIdentity();
    btTransform to_t = btTransform::getIdentity();
    from_t.setOrigin(bt(origin));
    to_t.setOrigin(bt(to));
    btCollisionWorld::ClosestRayResultCallback result(from_t.getOrigin(), to_t.getOrigin());
    for (const auto& b : bodies_) {
        if (!b->collider_enabled_ || !mask.contains(b->layer_)) continue;
        btCollisionWorld::rayTestSingle(from_t, to_t, b->body_.get(), b->shape_.get(), bt(b->transform_->pose()), result);
    }
    if (!result.hasHit()) return std::nullopt;
    return RayHit{body_of(result.m_collisionObject), qt(result.m_hitPointWorld), qt(result.m_hitNormalWorld).normalized(),
                  result.m_closestHitFraction * max_distance};
}

}  // namespace engine
