#include "engine/physics/Physics2D.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/scene/World.h"

namespace engine {

namespace {
constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;

Collider2D* colliderOf(b2Fixture* f) {
    // Box2D keeps user data as an integer.
    return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
}
BodyLink* linkOf(b2Body* b) {
    return reinterpret_cast<BodyLink*>(b->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
}

// The turn about z of a rotation, in radians.
float angleOf(Quat q) {
    return std::atan2(2 * (q.w * q.z + q.x * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
}
}  // namespace

class Physics2D::Listener : public b2ContactListener {
public:
    explicit Listener(Physics2D& p) : physics_(p) {}
    void BeginContact(b2Contact* c) override { report(c, true); }
    void EndContact(b2Contact* c) override { report(c, false); }

private:
    void report(b2Contact* c, bool began) {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) return;
        Collider2D* a = colliderOf(fa);
        Collider2D* b = colliderOf(fb);
        if (a && b) physics_.queueTrigger(*a, *b, began);
    }
    Physics2D& physics_;
};

Physics2D::Physics2D()
    : world_(std::make_unique<b2World>(b2Vec2(kDefaultGravity.x, kDefaultGravity.y))),
      listener_(std::make_unique<Listener>(*this)) {
    world_->SetContactListener(listener_.get());
}

Physics2D::~Physics2D() {
    world_->SetContactListener(nullptr);
}

Vec2 Physics2D::gravity() const {
    const b2Vec2 g = world_->GetGravity();
    return {g.x, g.y};
}

void Physics2D::setGravity(Vec2 g) {
    world_->SetGravity({g.x, g.y});
}

int Physics2D::bodyCount() const {
    return world_->GetBodyCount();
}

b2Body* Physics2D::createBody(BodyLink& link, int type, Vec3 position, Quat rotation) {
    b2BodyDef def;
    def.type = static_cast<b2BodyType>(type);
    def.position = {position.x, position.y};
    def.angle = angleOf(rotation);
    def.userData.pointer = reinterpret_cast<uintptr_t>(&link);
    link.lastPosition = position;
    link.lastRotation = rotation;
    return world_->CreateBody(&def);
}

void Physics2D::destroyBody(b2Body* body) {
    if (body) world_->DestroyBody(body);
}

void Physics2D::queueTrigger(Collider2D& a, Collider2D& b, bool began) {
    triggers_.push_back({Ref<Component>(&a.component()), Ref<Component>(&b.component()), began});
}

void Physics2D::step(float dt) {
    if (!(dt > 0)) return;
    syncMovedTransforms();
    // A world where nothing can move is not stepped (Box2D's step would still time itself).
    if (canMove())
        world_->Step(dt, kVelocityIterations, kPositionIterations);
    else if (world_->GetAutoClearForces())
        world_->ClearForces();  // the one thing such a step still does
    writeBack();
    dispatchTriggers();
}

// Whether a step could change anything. It could not when no shape is in the broad phase (so
// there are no contacts, and none to find), no joint exists, and every body that is enabled and
// not static is asleep: such a step builds no island, solves nothing and moves no body. Pooled
// objects keep their bodies disabled between uses, so the game's world is mostly like this.
// Contacts and joints made later start without impulses, so the step's ratio to the last time
// step (for warm starting) has nothing to scale either way.
bool Physics2D::canMove() const {
    if (world_->GetBodyCount() == 0) return false;
    if (world_->GetProxyCount() > 0 || world_->GetContactCount() > 0 || world_->GetJointCount() > 0) return true;
    for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext())
        if (b->IsEnabled() && b->GetType() != b2_staticBody && b->IsAwake()) return true;
    return false;
}

// A transform that code moved since the last step takes its body along.
void Physics2D::syncMovedTransforms() {
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        BodyLink* link = linkOf(b);
        if (!link || !link->transform || !b->IsEnabled()) continue;
        const Vec3 p = link->transform->position();
        const Quat q = link->transform->rotation();
        if (p == link->lastPosition && q == link->lastRotation) continue;
        b->SetTransform({p.x, p.y}, angleOf(q));
        b->SetAwake(true);
        link->lastPosition = p;
        link->lastRotation = q;
    }
}

void Physics2D::writeBack() {
    for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) {
        BodyLink* link = linkOf(b);
        if (!link || !link->transform || !link->writesBack || !b->IsEnabled() || !b->IsAwake()) continue;
        const b2Vec2 p = b->GetPosition();
        Transform& t = *link->transform;
        const Vec3 now{p.x, p.y, link->lastPosition.z};
        if (!(now == link->lastPosition)) t.setPosition(now);
        if (std::abs(b->GetAngle() - angleOf(link->lastRotation)) > 1e-6f)
            t.setRotation(Quat::euler(0, 0, b->GetAngle() * kRad2Deg));
        // What the transform reads now, so that only a later change by code counts as a move.
        link->lastPosition = t.position();
        link->lastRotation = t.rotation();
    }
}

// Reported after the step, so that a hook may move, deactivate or destroy what it likes.
void Physics2D::dispatchTriggers() {
    if (triggers_.empty()) return;
    const auto events = std::move(triggers_);
    triggers_.clear();
    for (const TriggerEvent& e : events) {
        for (int side = 0; side < 2; ++side) {
            Component* self = (side == 0 ? e.a : e.b).get();
            Component* other = (side == 0 ? e.b : e.a).get();
            if (!self || !other) break;
            auto* otherCollider = dynamic_cast<Collider2D*>(other);
            if (!otherCollider) break;
            std::vector<Ref<Component>> listeners;
            for (const auto& c : self->gameObject().components())
                if (dynamic_cast<TriggerListener2D*>(c.get())) listeners.emplace_back(c.get());
            for (const Ref<Component>& r : listeners) {
                Component* target = r.get();
                if (!target || !target->isActiveAndEnabled()) continue;
                auto* l = dynamic_cast<TriggerListener2D*>(target);
                if (e.began)
                    World::dispatch(*target, "OnTriggerEnter2D", [&] { l->onTriggerEnter2D(*otherCollider); });
                else
                    World::dispatch(*target, "OnTriggerExit2D", [&] { l->onTriggerExit2D(*otherCollider); });
            }
        }
    }
}

void Physics2DSettings::awake() {
    world().physics2D().setGravity(gravity);
}

}  // namespace engine
