#pragma once
// 2D shapes. A collider joins the rigid body on its own object; on an object without one it
// stands as a static body of its own. A trigger reports contacts (TriggerListener2D) and does
// not push. Sizes are in the object's units: its scale at the time the collider is enabled
// scales them.
#include "engine/physics/Physics2D.h"

struct b2FixtureDef;

namespace engine {

class Rigidbody2D;

class Collider2D {
public:
    Collider2D() = default;
    Collider2D(const Collider2D&) = delete;
    Collider2D& operator=(const Collider2D&) = delete;
    virtual ~Collider2D() = default;

    virtual Component& component() = 0;
    // The settings each kind lists as its own fields.
    virtual bool trigger() const = 0;
    virtual Vec2 shapeOffset() const = 0;
    Object& gameObject() { return component().gameObject(); }
    // The rigid body the collider belongs to, or nullptr for a collider that stands alone.
    Rigidbody2D* attachedRigidbody();
    bool inWorld() const { return fixture_ != nullptr; }
    // The settings (trigger flag, offset, size) applied again after code changed them.
    void applySettings();

protected:
    void attach();  // from onEnable
    void detach();  // from onDisable
    // Adds this collider's shape to `body` with the common settings in `def`.
    virtual b2Fixture* addShape(b2Body& body, b2FixtureDef& def, Vec2 scale) = 0;

private:
    friend class Rigidbody2D;
    b2Fixture* fixture_ = nullptr;
    b2Body* ownBody_ = nullptr;  // the static body of a collider without a rigid body
    BodyLink ownLink_;
};

class BoxCollider2D : public Behaviour<BoxCollider2D>, public Collider2D {
public:
    static constexpr const char* kTypeName = "BoxCollider2D";
    Vec2 size{1, 1};
    Vec2 offset;
    bool isTrigger = false;

    template <class V>
    static void fields(V& v) {
        v("size", &BoxCollider2D::size);
        v("offset", &BoxCollider2D::offset);
        v("isTrigger", &BoxCollider2D::isTrigger);
    }
    Component& component() override { return *this; }
    bool trigger() const override { return isTrigger; }
    Vec2 shapeOffset() const override { return offset; }
    void onEnable() override { attach(); }
    void onDisable() override { detach(); }

protected:
    b2Fixture* addShape(b2Body& body, b2FixtureDef& def, Vec2 scale) override;
};

class CircleCollider2D : public Behaviour<CircleCollider2D>, public Collider2D {
public:
    static constexpr const char* kTypeName = "CircleCollider2D";
    float radius = 0.5f;
    Vec2 offset;
    bool isTrigger = false;

    template <class V>
    static void fields(V& v) {
        v("radius", &CircleCollider2D::radius);
        v("offset", &CircleCollider2D::offset);
        v("isTrigger", &CircleCollider2D::isTrigger);
    }
    Component& component() override { return *this; }
    bool trigger() const override { return isTrigger; }
    Vec2 shapeOffset() const override { return offset; }
    void onEnable() override { attach(); }
    void onDisable() override { detach(); }

protected:
    b2Fixture* addShape(b2Body& body, b2FixtureDef& def, Vec2 scale) override;
};

}  // namespace engine
