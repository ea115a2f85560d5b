/*
 * Turns an enabled collider into a Box2D fixture and takes it down on disable. The fixture goes on
 * the object's rigid body, or on a static body that the collider creates and destroys itself.
 * Scale is read only in attach, so a later change shows after the next attach or applySettings.
 */
#include "engine/physics/Collider2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/World.h"

namespace engine {

Rigidbody2D* Collider2D::attachedRigidbody() {
    return gameObject().getComponent<Rigidbody2D>();
}

void Collider2D::attach() {
    if (fixture_) return;
    Component& self = component();
    World& w = self.world();
    b2Body* body = nullptr;
    Rigidbody2D* rb = attachedRigidbody();
    if (rb) body = rb->body();
    // A static body is made only when there is no Rigidbody2D at all; if one exists but has no
    // body yet, the collider stays unattached.
    if (!body && !rb) {
        if (self.gameObject().isTemplate() || self.gameObject().sceneId() < 0) return;
        Transform& t = self.transform();
        ownLink_.transform = &t;
        ownLink_.writesBack = false;
        ownBody_ = w.physics2D().createBody(ownLink_, b2_staticBody, t.position(), t.rotation());
        body = ownBody_;
    }
    if (!body) return;
    b2FixtureDef def;
    def.isSensor = trigger();
    def.density = 1;
    def.friction = 0.4f;
    // The contact listener reads this pointer back to find the collider.
    def.userData.pointer = reinterpret_cast<uintptr_t>(this);
    const Vec3 s = self.transform().lossyScale();
    fixture_ = addShape(*body, def, {std::abs(s.x), std::abs(s.y)});
    if (rb) rb->updateMass();
}

void Collider2D::detach() {
    if (fixture_) {
        b2Body* body = fixture_->GetBody();
        body->DestroyFixture(fixture_);  // reports the end of its trigger contacts
        fixture_ = nullptr;
        // Only a rigid body needs its mass recomputed after losing a shape.
        if (body != ownBody_)
            if (Rigidbody2D* rb = attachedRigidbody()) rb->updateMass();
    }
    if (ownBody_) {
        component().world().physics2D().destroyBody(ownBody_);
        ownBody_ = nullptr;
    }
}

void Collider2D::applySettings() {
    // A collider that is not attached has nothing to rebuild; attach reads the settings when it
    // runs.
    if (!fixture_ && !ownBody_) return;
    detach();
    attach();
}

b2Fixture* BoxCollider2D::addShape(b2Body& body, b2FixtureDef& def, Vec2 scale) {
    b2PolygonShape box;
    // SetAsBox takes half extents: size 2 at scale 3 gives 3. The minimum keeps a zero size from
    // making a degenerate polygon.
    const float hx = std::max(1e-3f, std::abs(size.x) * scale.x * 0.5f);
    const float hy = std::max(1e-3f, std::abs(size.y) * scale.y * 0.5f);
    box.SetAsBox(hx, hy, {offset.x * scale.x, offset.y * scale.y}, 0);
    def.shape = &box;
    return body.CreateFixture(&def);
}

b2Fixture* CircleCollider2D::addShape(b2Body& body, b2FixtureDef& def, Vec2 scale) {
    b2CircleShape circle;
    // A circle cannot stretch, so the larger scale wins: radius 0.5 at scale (2, 3) gives 1.5.
    circle.m_radius = std::max(1e-3f, std::abs(radius) * std::max(scale.x, scale.y));
    circle.m_p = {offset.x * scale.x, offset.y * scale.y};
    def.shape = &circle;
    return body.CreateFixture(&def);
}

}  // namespace engine
