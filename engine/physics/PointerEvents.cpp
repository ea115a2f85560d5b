/*
 * Turns the primary mouse button into calls on the pressed object's handler components. In
 * dispatch(), a press asks colliderUnderScreenPoint() for the nearest object and stores it in
 * pressed_; drags and the release go to that stored object without casting again. The lookup tries
 * the 3D ray cast first, then a 2D query where the ray crosses z = 0, and keeps the nearer hit.
 */
#include "engine/physics/PointerEvents.h"

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Camera.h"
#include "engine/render/ViewVolume.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

bool onRaycastLayers(const Object& o) {
    return o.layer >= 0 && o.layer < 32 && ((kDefaultRaycastLayers >> o.layer) & 1);
}

// The 2D collider whose shape holds the point (x, y) of the 2D world.
class PointQuery : public b2QueryCallback {
public:
    explicit PointQuery(b2Vec2 p) : point_(p) {}
    bool ReportFixture(b2Fixture* f) override {
        auto* collider = reinterpret_cast<Collider2D*>(f->GetUserData().pointer);  // NOLINT(performance-no-int-to-ptr)
        // The query reports fixtures whose boxes overlap, so the exact shape is tested here.
        // Returning true keeps the query going.
        if (!collider || !f->TestPoint(point_) || !onRaycastLayers(collider->gameObject())) return true;
        // Of overlapping shapes the first made wins, so a press does not depend on Box2D's tree.
        Object& o = collider->gameObject();
        if (!found || o.handle().index < found->handle().index) found = &o;
        return true;
    }
    Object* found = nullptr;

private:
    b2Vec2 point_;
};

}  // namespace

Object* colliderUnderScreenPoint(Vec2 screen) {
    World* w = World::current();
    Camera* cam = Camera::main();
    if (!w || !cam) return nullptr;
    const Ray ray = screenPointToRay(*cam, screen);
    Object* nearest = nullptr;
    float nearestDistance = 0;
    if (auto hit = w->physics3D().raycast(ray)) {
        nearest = hit->object.get();
        nearestDistance = hit->distance;
    }
    // The 2D world lies in the z = 0 plane; the ray meets it at most once.
    if (std::abs(ray.direction.z) > 1e-6f) {
        // An origin at z = -10 with direction z 0.5 gives t = 20. Comparing t with nearestDistance
        // needs a ray direction of length 1.
        const float t = -ray.origin.z / ray.direction.z;
        // A negative t lies behind the ray's origin; on equal distances the 3D hit stays.
        if (t >= 0 && (!nearest || t < nearestDistance)) {
            const Vec3 p = ray.point(t);
            PointQuery q({p.x, p.y});
            b2AABB box;
            box.lowerBound = {p.x - 1e-4f, p.y - 1e-4f};
            box.upperBound = {p.x + 1e-4f, p.y + 1e-4f};
            w->physics2D().box2d().QueryAABB(&q, box);
            if (q.found) nearest = q.found;
        }
    }
    return nearest;
}

namespace {
template <class F>
void tellHandlers(Object& o, const char* hook, F call) {
    // Collected first, because a handler may add or remove components and so disturb a loop over
    // the object's list.
    std::vector<Component*> handlers;
    for (auto& c : o.components())
        if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) handlers.push_back(c.get());
    for (Component* c : handlers) World::dispatch(*c, hook, [&] { call(*dynamic_cast<PointerHandler*>(c)); });
}
}  // namespace

void PointerEvents::dispatch() {
    const InputState& in = Input::state();
    if (in.mouseDown[0]) {
        pressed_ = {};
        if (Object* o = colliderUnderScreenPoint(in.mousePosition)) {
            pressed_ = o->ref();
            tellHandlers(*o, "OnPointerDown", [](PointerHandler& h) { h.onPointerDown(); });
        }
    } else if (in.mouseHeld[0]) {
        if (Object* o = pressed_.get()) tellHandlers(*o, "OnPointerDrag", [](PointerHandler& h) { h.onPointerDrag(); });
    }
    // Not an else: a press and release within one frame must give both calls.
    if (in.mouseUp[0]) {
        if (Object* o = pressed_.get()) tellHandlers(*o, "OnPointerUp", [](PointerHandler& h) { h.onPointerUp(); });
        pressed_ = {};
    }
}

}  // namespace engine
