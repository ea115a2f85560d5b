#pragma once
// A 2D rigid body: Box2D moves its object at each fixed step. Its shapes are the colliders on
// the same object (none: a point mass). Deactivating the object takes the body out of the
// simulation (it keeps its velocity); destroying it removes the body.
#include <span>

#include "engine/physics/Physics2D.h"

namespace engine {

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
std::span<const char* const> enumNames(RigidbodyType2D);

class Rigidbody2D : public Behaviour<Rigidbody2D> {
public:
    static constexpr const char* kTypeName = "Rigidbody2D";
    RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
    float mass = 1;        // kilograms, whatever the shapes' areas
    float linearDrag = 0;  // per second: the velocity falls by v * drag * dt each step
    float angularDrag = 0.05f;
    float gravityScale = 1;
    bool freezeRotation = false;
    Vec2 initialVelocity;  // the velocity the body starts with

    template <class V>
    static void fields(V& v) {
        v("bodyType", &Rigidbody2D::bodyType);
        v("mass", &Rigidbody2D::mass);
        v("linearDrag", &Rigidbody2D::linearDrag);
        v("angularDrag", &Rigidbody2D::angularDrag);
        v("gravityScale", &Rigidbody2D::gravityScale);
        v("freezeRotation", &Rigidbody2D::freezeRotation);
        v("velocity", &Rigidbody2D::initialVelocity);
    }

    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    Vec2 position() const;  // the body's place (the transform's until the body exists)
    // The settings above, applied again after code changed them.
    void applySettings();

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The Box2D body, made on first use while the object is in a scene; nullptr before.
    b2Body* body();

private:
    friend class Collider2D;
    void updateMass();

    b2Body* body_ = nullptr;
    BodyLink link_;
};

}  // namespace engine
