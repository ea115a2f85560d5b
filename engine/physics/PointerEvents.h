#pragma once
// Pointer events on colliders. Once per frame, after the physics steps (frame step 2), the
// primary pointer's press is cast from the main camera through its screen point against the 3D
// colliders (ray casts, Physics3D) and the 2D ones (where the ray meets the z = 0 plane of the
// 2D world); the nearest collider hit, on a layer that ray casts do not ignore, is pressed.
// The PointerHandler components on the pressed object then hear of the press, of the pointer
// held (every frame after the press, wherever it has gone) and of its release.
//
// It reads only the frame's input state, the main camera and the colliders, so a recorded
// session plays back with the same events.
#include "engine/math.h"
#include "engine/scene/Ref.h"

namespace engine {

class Object;

// A component that wants to know about the primary pointer on its object's collider (2D or 3D)
// derives from this as well. Called on the main thread while the component is enabled.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown() {}
    virtual void onPointerDrag() {}
    virtual void onPointerUp() {}
};

class PointerEvents {
public:
    // The frame's press, drag and release, for the current world.
    void dispatch();
    // The object the primary pointer was pressed on and is still held over, or nullptr.
    Object* pressed() const { return pressed_.get(); }

private:
    Ref<Object> pressed_;
};

// The object whose collider (2D or 3D) the main camera sees nearest under the screen point
// (pixels), on the ray-cast layers; nullptr when there is none.
Object* colliderUnderScreenPoint(Vec2 screen);

}  // namespace engine
