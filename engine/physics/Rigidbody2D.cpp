#include "engine/physics/Rigidbody2D.h"

#include <box2d/box2d.h>

#include <array>

#include "engine/physics/Collider2D.h"
#include "engine/scene/World.h"

namespace engine {

std::span<const char* const> enumNames(RigidbodyType2D) {
    static constexpr std::array<const char*, 3> n{"Dynamic", "Kinematic", "Static"};
    return n;
}

namespace {
b2BodyType box2dType(RigidbodyType2D t) {
    switch (t) {
        case RigidbodyType2D::Kinematic:
            return b2_kinematicBody;
        case RigidbodyType2D::Static:
            return b2_staticBody;
        case RigidbodyType2D::Dynamic:
            break;
    }
    return b2_dynamicBody;
}
}  // namespace

b2Body* Rigidbody2D::body() {
    if (body_ || gameObject().isTemplate() || gameObject().sceneId() < 0) return body_;
    Transform& t = transform();
    link_.transform = &t;
    body_ = world().physics2D().createBody(link_, box2dType(bodyType), t.position(), t.rotation());
    body_->SetLinearVelocity({initialVelocity.x, initialVelocity.y});
    body_->SetEnabled(isActiveAndEnabled());
    applySettings();
    return body_;
}

void Rigidbody2D::applySettings() {
    if (!body_) return;
    body_->SetType(box2dType(bodyType));
    link_.writesBack = bodyType != RigidbodyType2D::Static;
    body_->SetLinearDamping(linearDrag);
    body_->SetAngularDamping(angularDrag);
    body_->SetGravityScale(gravityScale);
    body_->SetFixedRotation(freezeRotation);
    updateMass();
}

// Box2D weighs a body by its shapes' areas; ours weighs what `mass` says, with the shapes'
// balance point and a rotational inertia scaled to match.
void Rigidbody2D::updateMass() {
    if (!body_ || body_->GetType() != b2_dynamicBody) return;
    body_->ResetMassData();
    b2MassData md;
    body_->GetMassData(&md);
    const float m = mass > 0 ? mass : 1e-4f;
    if (md.mass > 0) {
        md.I *= m / md.mass;
    } else {
        md.I = 0;  // a point mass does not turn
    }
    md.mass = m;
    body_->SetMassData(&md);
}

Vec2 Rigidbody2D::velocity() const {
    if (!body_) return initialVelocity;
    const b2Vec2 v = body_->GetLinearVelocity();
    return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
    if (b2Body* b = body()) {
        b->SetLinearVelocity({v.x, v.y});
        if (b->IsEnabled()) b->SetAwake(true);
    } else {
        initialVelocity = v;
    }
}

Vec2 Rigidbody2D::position() const {
    if (!body_) return {transform().position().x, transform().position().y};
    const b2Vec2 p = body_->GetPosition();
    return {p.x, p.y};
}

void Rigidbody2D::awake() {
    body();
}

void Rigidbody2D::onEnable() {
    if (b2Body* b = body()) {
        // Where the transform is now: it may have been moved while the body was out.
        Transform& t = transform();
        b->SetTransform({t.position().x, t.position().y}, b->GetAngle());
        link_.lastPosition = t.position();
        link_.lastRotation = t.rotation();
        b->SetEnabled(true);
        b->SetAwake(true);
    }
}

void Rigidbody2D::onDisable() {
    if (body_) body_->SetEnabled(false);
}

void Rigidbody2D::onDestroy() {
    if (!body_) return;
    // The body takes its shapes with it: their colliders forget them.
    for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext())
        // Box2D keeps user data as an integer.
        if (auto* c = reinterpret_cast<Collider2D*>(f->GetUserData().pointer))  // NOLINT(performance-no-int-to-ptr)
            c->fixture_ = nullptr;
    world().physics2D().destroyBody(body_);
    body_ = nullptr;
}

}  // namespace engine
