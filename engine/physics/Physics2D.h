#pragma once
// 2D physics on Box2D. The World owns one Physics2D and steps it at every fixed step (frame
// step 2), after the components' physics-step hooks: the bodies whose transforms code moved
// since the last step are placed where their transforms say, Box2D steps, the moved bodies
// write their poses back to their transforms, and the trigger contacts that began or ended are
// reported to the components of both objects (TriggerListener2D).
//
// Components: Rigidbody2D (a body), BoxCollider2D and CircleCollider2D (its shapes; a collider
// on an object without a rigid body stands as a static body of its own), Physics2DSettings (the
// scene's gravity). Box2D reports a contact only where at least one body is dynamic.
#include <memory>
#include <vector>

#include "engine/math.h"
#include "engine/scene/Fields.h"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Collider2D;

// A component that wants to hear of trigger contacts of colliders on its own object derives
// from this as well. Called after the physics step, on the main thread, while enabled.
class TriggerListener2D {
public:
    virtual ~TriggerListener2D() = default;
    // `other` is the collider on the other object; it lives at least until the hook returns.
    virtual void onTriggerEnter2D(Collider2D& other) { (void)other; }
    virtual void onTriggerExit2D(Collider2D& other) { (void)other; }
};

// What ties a Box2D body to the transform it moves; owned by the component that made the body.
struct BodyLink {
    Transform* transform = nullptr;
    Vec3 lastPosition;  // the pose this body last wrote or read, to see that code moved it
    Quat lastRotation;
    bool writesBack = false;  // dynamic and kinematic bodies move their transforms
};

class Physics2D {
public:
    static constexpr Vec2 kDefaultGravity{0, -9.81f};
    Physics2D();
    ~Physics2D();
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    // One fixed step of dt seconds.
    void step(float dt);
    int bodyCount() const;

    // For the components: bodies are made and destroyed through here.
    b2Body* createBody(BodyLink& link, int type, Vec3 position, Quat rotation);
    void destroyBody(b2Body* body);
    b2World& box2d() { return *world_; }
    // A contact involving a collider began or ended (Box2D calls this through its listener,
    // also outside the step when a fixture goes away).
    void queueTrigger(Collider2D& a, Collider2D& b, bool began);

private:
    class Listener;
    struct TriggerEvent {
        Ref<Component> a, b;  // the two collider components
        bool began;
    };
    void syncMovedTransforms();
    bool canMove() const;
    void writeBack();
    void dispatchTriggers();

    std::unique_ptr<b2World> world_;
    std::unique_ptr<Listener> listener_;
    std::vector<TriggerEvent> triggers_;
};

// The scene's physics settings, read when the component wakes.
class Physics2DSettings : public Behaviour<Physics2DSettings> {
public:
    static constexpr const char* kTypeName = "Physics2DSettings";
    Vec2 gravity = Physics2D::kDefaultGravity;

    template <class V>
    static void fields(V& v) {
        v("gravity", &Physics2DSettings::gravity);
    }
    void awake() override;
};

}  // namespace engine
