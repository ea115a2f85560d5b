#pragma once
// 3D physics on Bullet, behind our own components. A Rigidbody3D makes its object a moving body
// (gravity, velocity, drag, or kinematic: moved by the scene, pushing others); a collider without
// a Rigidbody3D is a static obstacle that still moves when its transform does. Colliders are hit
// by ray casts, which skip objects on kIgnoreRaycastLayer unless asked for that layer.
//
// The World owns one Physics3D and steps it at every fixed step (frame step 2), beside the 2D
// world. Pointer presses on colliders are told to components by PointerEvents.h.
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>

#include "engine/geometry.h"
#include "engine/scene/Fields.h"

class btCollisionShape;

namespace engine {

class Camera;
class World;

constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);

class Rigidbody3D : public Behaviour<Rigidbody3D> {
public:
    static constexpr const char* kTypeName = "Rigidbody3D";
    float mass = 1;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0;  // linear damping: the share of velocity lost per second, 0..1
    float angularDrag = 0.05f;

    template <class V>
    static void fields(V& v) {
        v("mass", &Rigidbody3D::mass);
        v("useGravity", &Rigidbody3D::useGravity);
        v("isKinematic", &Rigidbody3D::isKinematic);
        v("drag", &Rigidbody3D::drag);
        v("angularDrag", &Rigidbody3D::angularDrag);
    }

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second

    void onEnable() override;
    void onDisable() override;

private:
    friend class Physics3D;
    Vec3 velocity_;  // kept while the body is not simulated, given to it when it is
};

// What every 3D collider shares; the shapes below are the components.
class Collider3D {
public:
    virtual ~Collider3D() = default;
    Component& component() { return *dynamic_cast<Component*>(this); }
    const Component& component() const { return *dynamic_cast<const Component*>(this); }
    // The world-space axis-aligned box around the collider as it stands now.
    Bounds bounds() const;

    // The shape at the object's world scale, and a key that changes when that shape would.
    virtual std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const = 0;
    virtual std::array<float, 6> shapeKey(Vec3 scale) const = 0;

protected:
    void enterWorld();
    void leaveWorld();
};

class BoxCollider3D : public Behaviour<BoxCollider3D>, public Collider3D {
public:
    static constexpr const char* kTypeName = "BoxCollider3D";
    Vec3 size{1, 1, 1};
    template <class V>
    static void fields(V& v) {
        v("size", &BoxCollider3D::size);
    }
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    std::array<float, 6> shapeKey(Vec3 scale) const override;
    void onEnable() override { enterWorld(); }
    void onDisable() override { leaveWorld(); }
};

class SphereCollider3D : public Behaviour<SphereCollider3D>, public Collider3D {
public:
    static constexpr const char* kTypeName = "SphereCollider3D";
    float radius = 0.5f;  // scaled by the largest of the object's scales
    template <class V>
    static void fields(V& v) {
        v("radius", &SphereCollider3D::radius);
    }
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    std::array<float, 6> shapeKey(Vec3 scale) const override;
    void onEnable() override { enterWorld(); }
    void onDisable() override { leaveWorld(); }
};

// Upright along the object's y axis; `height` includes both end caps.
class CapsuleCollider3D : public Behaviour<CapsuleCollider3D>, public Collider3D {
public:
    static constexpr const char* kTypeName = "CapsuleCollider3D";
    float radius = 0.5f;  // scaled by the larger of the x and z scales
    float height = 2;     // scaled by the y scale
    template <class V>
    static void fields(V& v) {
        v("radius", &CapsuleCollider3D::radius);
        v("height", &CapsuleCollider3D::height);
    }
    std::unique_ptr<btCollisionShape> makeShape(Vec3 scale) const override;
    std::array<float, 6> shapeKey(Vec3 scale) const override;
    void onEnable() override { enterWorld(); }
    void onDisable() override { leaveWorld(); }
};

struct RaycastHit {
    Ref<Object> object;
    Collider3D* collider = nullptr;  // valid for the current call only
    Vec3 point;
    Vec3 normal;
    float distance = 0;
};

// Ray casts reach this far when no limit is given.
constexpr float kRaycastReach = 1e5f;

class Physics3D {
public:
    Physics3D();
    ~Physics3D();
    Physics3D(const Physics3D&) = delete;
    Physics3D& operator=(const Physics3D&) = delete;

    // The current world's physics.
    static Physics3D& current();

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);

    // The nearest collider along the ray within maxDistance on the layers of layerMask.
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kRaycastReach,
                                      int layerMask = kDefaultRaycastLayers);
    // The ray from the camera through the screen point (pixels).
    std::optional<RaycastHit> raycastFromScreen(const Camera& cam, Vec2 screen, float maxDistance = kRaycastReach,
                                                int layerMask = kDefaultRaycastLayers);

    // Frame step 2: one fixed step of the simulation (nothing at all while no 3D collider or
    // body is enabled).
    void step(float dt);

    // Components keep their object's entry up to date as they are enabled and disabled.
    void refresh(Object& o);
    // The body of the object's entry, for Rigidbody3D's velocity (nullptr when not simulated).
    struct Entry;
    Entry* entry(const Object& o);
    std::optional<Bounds> bounds(const Object& o);
    std::size_t colliderCount() const { return entries_.size(); }
    // Whether Bullet's world has been made (it is, with the first collider or body).
    bool simulationMade() const { return bt_ != nullptr; }

private:
    struct Bullet;
    void syncFromScene();
    // Bullet's world, made with the first collider or body: most scenes have none.
    Bullet& bullet();
    std::unique_ptr<Bullet> bt_;  // there whenever entries_ is not empty
    std::unordered_map<std::uint64_t, std::unique_ptr<Entry>> entries_;
    Vec3 gravity_{0, -9.81f, 0};
};

}  // namespace engine
