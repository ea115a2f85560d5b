/*
 * Mirrors scene objects into a Bullet world and carries the results back. Enabling or disabling a
 * collider or body calls refresh(), which drops the object's Entry and builds a new one from what
 * is enabled at that moment. step() and raycast() begin with syncFromScene(), so Bullet sees scene
 * changes first; step() then writes the poses of simulated bodies back to their transforms. Each
 * Bullet object's user pointer leads to its Entry, which is how a ray hit finds its scene object.
 */
#include "engine/physics/Physics3D.h"

#include <btBulletDynamicsCommon.h>

#include "engine/render/Camera.h"
#include "engine/render/ViewVolume.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
btVector3 bt(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 ours(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btTransform pose(const Transform& t) {
    const Quat q = t.rotation();
    return btTransform(btQuaternion(q.x, q.y, q.z, q.w), bt(t.position()));
}
float largest(float a, float b) {
    return std::max(std::abs(a), std::abs(b));
}
}  // namespace

namespace {
// Bullet's pools of contact manifolds and collision algorithms: 4096 of each by default, four
// megabytes made and written at every world's start. A scene has a few bodies; past the pools
// Bullet takes more from the heap, so a small pool changes no result.
btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 64;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 64;
    return info;
}
}  // namespace

// Member order matters: the world keeps pointers to the four members above it, and C++ destroys
// members in reverse, so the world goes before what it uses.
struct Physics3D::Bullet {
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
};

// One simulated object: its collider's shape (or none), and a static collision object or a body.
struct Physics3D::Entry {
    Ref<Object> object;
    Collider3D* collider = nullptr;  // both valid while enabled: they leave on disable
    Rigidbody3D* body = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> co;
    btRigidBody* rigid = nullptr;  // co as a body, when the object has a Rigidbody3D
    std::array<float, 6> key{};
    // The mass as the component gave it, before refresh() raises it to its minimum. Comparing with
    // the raised value would make a body of mass 0 look changed at every sync.
    float builtMass = 0;
    bool builtKinematic = false;
    Vec3 lastPosition;  // the pose the simulation has of the object
    Quat lastRotation;
};

Physics3D::Physics3D() = default;

// entries_ is declared after bt_ and so is destroyed first. Without this loop the Bullet world
// would be torn down while still listing freed objects. With no entries the loop never touches
// bt_, which may be null.
Physics3D::~Physics3D() {
    for (auto& [k, e] : entries_) bt_->world.removeCollisionObject(e->co.get());
}

Physics3D::Bullet& Physics3D::bullet() {
    if (!bt_) {
        bt_ = std::make_unique<Bullet>();
        bt_->world.setGravity(bt(gravity_));
    }
    return *bt_;
}

Physics3D& Physics3D::current() {
    return World::current()->physics3D();
}

void Physics3D::setGravity(Vec3 g) {
    gravity_ = g;
    if (bt_) bt_->world.setGravity(bt(g));
}

namespace {
// The index fills the high 32 bits and the generation the low ones: index 3, generation 2 gives
// 0x300000002. The same index with another generation is therefore another key.
std::uint64_t keyOf(const Object& o) {
    return (std::uint64_t{o.handle().index} << 32) | o.handle().generation;
}
}  // namespace

Physics3D::Entry* Physics3D::entry(const Object& o) {
    auto it = entries_.find(keyOf(o));
    return it == entries_.end() ? nullptr : it->second.get();
}

void Physics3D::refresh(Object& o) {
    Collider3D* collider = nullptr;
    Rigidbody3D* body = nullptr;
    for (auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (auto* col = dynamic_cast<Collider3D*>(c.get()); col && !collider) collider = col;
        if (auto* rb = dynamic_cast<Rigidbody3D*>(c.get()); rb && !body) body = rb;
    }
    const std::uint64_t key = keyOf(o);
    if (auto it = entries_.find(key); it != entries_.end()) {
        // The new entry starts from velocity_, so the running velocity is saved before the old
        // body goes.
        if (it->second->rigid) it->second->body->velocity_ = ours(it->second->rigid->getLinearVelocity());
        bt_->world.removeCollisionObject(it->second->co.get());
        entries_.erase(it);
    }
    if (!collider && !body) return;

    auto e = std::make_unique<Entry>();
    e->object = o.ref();
    e->collider = collider;
    e->body = body;
    const Vec3 scale = o.transform().lossyScale();
    if (collider) {
        e->shape = collider->makeShape(scale);
        e->key = collider->shapeKey(scale);
    } else {
        e->shape = std::make_unique<btEmptyShape>();
    }
    const btTransform start = pose(o.transform());
    if (body) {
        const bool kinematic = body->isKinematic;
        // Bullet takes mass 0 to mean immovable. A kinematic body needs that; a simulated one with
        // mass 0 or less gets 1e-6 so that it still moves.
        const float mass = kinematic ? 0.0f : std::max(body->mass, 1e-6f);
        btVector3 inertia(0, 0, 0);
        if (!kinematic && collider) e->shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e->shape.get(), inertia);
        info.m_startWorldTransform = start;
        auto rb = std::make_unique<btRigidBody>(info);
        if (kinematic) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // A body that Bullet put to sleep could miss a change of its gravity or an obstacle moved
        // away from under it.
        rb->setActivationState(DISABLE_DEACTIVATION);
        if (!kinematic) rb->setLinearVelocity(bt(body->velocity_));
        e->builtMass = body->mass;
        e->builtKinematic = kinematic;
        e->rigid = rb.get();
        e->co = std::move(rb);
        bullet().world.addRigidBody(e->rigid);
    } else {
        e->co = std::make_unique<btCollisionObject>();
        e->co->setCollisionShape(e->shape.get());
        e->co->setWorldTransform(start);
        bullet().world.addCollisionObject(e->co.get());
    }
    // The Entry lives on the heap, so this address holds when e is moved into the map and when the
    // map rehashes.
    e->co->setUserPointer(e.get());
    e->lastPosition = o.transform().position();
    e->lastRotation = o.transform().rotation();
    entries_.emplace(key, std::move(e));
}

// Brings the simulation up to what the scene did since the last step: shapes whose size or
// scale changed, bodies whose settings changed, obstacles and kinematic bodies that moved, and
// simulated bodies that game code placed somewhere else.
void Physics3D::syncFromScene() {
    // Gathered first, because refresh() erases and inserts in entries_ and would invalidate the
    // iterators of this loop.
    std::vector<Object*> rebuild;
    for (auto& [k, e] : entries_) {
        Object* o = e->object.get();
        if (!o) continue;
        const Transform& t = o->transform();
        const bool reshaped = e->collider && e->collider->shapeKey(t.lossyScale()) != e->key;
        // Mass and the kinematic flag are fixed when the body is built, so a change needs a new
        // one; gravity and drag are set below without a rebuild.
        const bool resettled = e->body && (e->body->mass != e->builtMass || e->body->isKinematic != e->builtKinematic);
        if (reshaped || resettled) rebuild.push_back(o);
    }
    for (Object* o : rebuild) refresh(*o);
    for (auto& [k, e] : entries_) {
        Object* o = e->object.get();
        if (!o) continue;
        const Transform& t = o->transform();
        // Only what moved gets a new pose and box: most obstacles stand still.
        const Vec3 p = t.position();
        const Quat q = t.rotation();
        if (p != e->lastPosition || q != e->lastRotation) {
            e->co->setWorldTransform(pose(t));
            if (e->rigid) e->rigid->setInterpolationWorldTransform(pose(t));
            // Ray casts and collision pairs are looked up by these boxes; without the update a
            // cast before the next step would search at the old place.
            bt_->world.updateSingleAabb(e->co.get());
            e->lastPosition = p;
            e->lastRotation = q;
        }
        if (e->rigid) {
            // Set per body at each sync, because addRigidBody() and the world's setGravity() give
            // a simulated body the world's gravity whatever useGravity says.
            e->rigid->setGravity(e->body->useGravity ? bt(gravity_) : btVector3(0, 0, 0));
            // Bullet scales velocity by (1 - damping)^dt: a drag of 0.25 leaves three quarters
            // after one second, and 1 stops the body at once.
            e->rigid->setDamping(std::clamp(e->body->drag, 0.0f, 1.0f), std::clamp(e->body->angularDrag, 0.0f, 1.0f));
        }
    }
}

void Physics3D::step(float dt) {
    if (entries_.empty() || dt <= 0) return;
    syncFromScene();
    // One fixed step per call: the frame loop already divides time into fixed steps.
    bt_->world.stepSimulation(dt, 0, dt);
    for (auto& [k, e] : entries_) {
        Object* o = e->object.get();
        if (!o || !e->rigid || e->builtKinematic) continue;
        Transform& t = o->transform();
        const btTransform& w = e->rigid->getWorldTransform();
        const btQuaternion q = w.getRotation();
        t.setPosition(ours(w.getOrigin()));
        t.setRotation(Quat{static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
                           static_cast<float>(q.w())});
        // Read back from the transform instead of copied from Bullet: any rounding in the setters
        // would otherwise count as a move at the next sync.
        e->lastPosition = t.position();
        e->lastRotation = t.rotation();
        e->body->velocity_ = ours(e->rigid->getLinearVelocity());
    }
}

namespace {
// The nearest hit among colliders whose object's layer is in the mask.
struct NearestOnLayers : btCollisionWorld::ClosestRayResultCallback {
    int mask;
    NearestOnLayers(const btVector3& from, const btVector3& to, int m) : ClosestRayResultCallback(from, to), mask(m) {}
    // Bullet asks this before testing an object's shape, so an object on a masked-out layer does
    // not hide one behind it. It replaces the base class's test of Bullet's own groups and masks.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const auto* e = static_cast<const Physics3D::Entry*>(co->getUserPointer());
        if (!e) return false;
        return hits(*e);
    }
    bool hits(const Physics3D::Entry& e) const;
};
}  // namespace

bool NearestOnLayers::hits(const Physics3D::Entry& e) const {
    if (!e.collider) return false;
    const Object* o = e.object.get();
    // A layer outside 0..31 has no bit in the mask. With the default mask ~4, layer 2 gives 0 and
    // is skipped, while layer 3 gives 1.
    return o && o->layer >= 0 && o->layer < 32 && ((mask >> o->layer) & 1);
}

std::optional<RaycastHit> Physics3D::raycast(const Ray& ray, float maxDistance, int layerMask) {
    if (entries_.empty()) return std::nullopt;
    syncFromScene();
    const Vec3 dir = normalized(ray.direction);
    // No further than the farthest corner of the box around every collider: the hit is found as
    // a fraction of the ray's length, and a shorter ray keeps the distance exact.
    btVector3 lo, hi;
    bt_->world.getBroadphase()->getBroadphaseAabb(lo, hi);
    const Vec3 o = ray.origin, far{std::max(std::abs(o.x - lo.x()), std::abs(o.x - hi.x())),
                                   std::max(std::abs(o.y - lo.y()), std::abs(o.y - hi.y())),
                                   std::max(std::abs(o.z - lo.z()), std::abs(o.z - hi.z()))};
    // From (0, 0, -10), with a box from -1 to 1 on each axis, far is (1, 1, 11), about 11.1 long,
    // so the default limit of 1e5 shrinks to about 12.1.
    const float reach = std::min({maxDistance, kRaycastReach, far.magnitude() + 1});
    if (dir == Vec3{} || !(reach > 0)) return std::nullopt;
    const btVector3 from = bt(ray.origin), to = bt(ray.origin + dir * reach);
    NearestOnLayers cb(from, to, layerMask);
    bt_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    const auto* e = static_cast<const Entry*>(cb.m_collisionObject->getUserPointer());
    RaycastHit hit;
    hit.object = e->object;
    hit.collider = e->collider;
    hit.point = ours(cb.m_hitPointWorld);
    hit.normal = normalized(ours(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * reach;
    return hit;
}

std::optional<RaycastHit> Physics3D::raycastFromScreen(const Camera& cam, Vec2 screen, float maxDistance,
                                                       int layerMask) {
    return raycast(screenPointToRay(cam, screen), maxDistance, layerMask);
}

std::optional<Bounds> Physics3D::bounds(const Object& o) {
    for (auto& c : o.components())
        if (auto* col = dynamic_cast<const Collider3D*>(c.get())) return col->bounds();
    return std::nullopt;
}

// ---- components ---------------------------------------------------------------------------

Vec3 Rigidbody3D::velocity() const {
    if (auto* e = Physics3D::current().entry(gameObject()); e && e->rigid) return ours(e->rigid->getLinearVelocity());
    return velocity_;
}

void Rigidbody3D::setVelocity(Vec3 v) {
    // Both copies are set: refresh() builds a new body from velocity_, but first overwrites
    // velocity_ with the old body's value if there is one.
    velocity_ = v;
    if (auto* e = Physics3D::current().entry(gameObject()); e && e->rigid) e->rigid->setLinearVelocity(bt(v));
}

Vec3 Rigidbody3D::angularVelocity() const {
    if (auto* e = Physics3D::current().entry(gameObject()); e && e->rigid) return ours(e->rigid->getAngularVelocity());
    return {};
}

void Rigidbody3D::onEnable() {
    world().physics3D().refresh(gameObject());
}
void Rigidbody3D::onDisable() {
    world().physics3D().refresh(gameObject());
}

void Collider3D::enterWorld() {
    component().world().physics3D().refresh(component().gameObject());
}
void Collider3D::leaveWorld() {
    component().world().physics3D().refresh(component().gameObject());
}

Bounds Collider3D::bounds() const {
    const Transform& t = component().transform();
    // A temporary shape, so the box is current even for a collider that is disabled or changed
    // since the last sync.
    const auto shape = makeShape(t.lossyScale());
    btVector3 lo, hi;
    shape->getAabb(pose(t), lo, hi);
    return Bounds::fromMinMax(ours(lo), ours(hi));
}

std::unique_ptr<btCollisionShape> BoxCollider3D::makeShape(Vec3 s) const {
    // No collision margin: the box is exactly its size, for bounds and ray casts alike.
    auto box = std::make_unique<btBoxShape>(bt(Vec3::scaled(size, s) * 0.5f));
    box->setMargin(0);
    return box;
}
std::array<float, 6> BoxCollider3D::shapeKey(Vec3 s) const {
    return {size.x, size.y, size.z, s.x, s.y, s.z};
}

std::unique_ptr<btCollisionShape> SphereCollider3D::makeShape(Vec3 s) const {
    return std::make_unique<btSphereShape>(radius * largest(largest(s.x, s.y), s.z));
}
std::array<float, 6> SphereCollider3D::shapeKey(Vec3 s) const {
    return {radius, 0, 0, s.x, s.y, s.z};
}

std::unique_ptr<btCollisionShape> CapsuleCollider3D::makeShape(Vec3 s) const {
    const float r = radius * largest(s.x, s.z);
    // The height never falls below both caps. Radius 0.5 and height 2 at scale 1 leave a straight
    // part of 1; at y scale 0.25 the height is raised from 0.5 to 1, leaving a sphere.
    const float h = std::max(height * std::abs(s.y), 2 * r);
    return std::make_unique<btCapsuleShape>(r, h - 2 * r);  // Bullet counts the straight part only
}
std::array<float, 6> CapsuleCollider3D::shapeKey(Vec3 s) const {
    return {radius, height, 0, s.x, s.y, s.z};
}

}  // namespace engine
