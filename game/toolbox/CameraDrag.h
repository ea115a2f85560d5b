#pragma once
// Tilts the main camera up and down while the pointer drags on this object's collider, between
// 25 and 50 degrees: crossing either limit snaps the camera to a preset angle and place.
#include "engine/physics/Physics3D.h"
#include "engine/physics/PointerEvents.h"

namespace game {

class CameraDrag : public engine::Behaviour<CameraDrag>, public engine::PointerHandler {
public:
    static constexpr const char* kTypeName = "CameraDrag";
    engine::Vec3 mouseOrigin;  // pointer position (pixels) when the press began
    float speed = -0.5f;       // tilt step in degrees

    template <class V>
    static void fields(V& v) {
        v.runtime("mouseOrigin", &CameraDrag::mouseOrigin);
        v("speed", &CameraDrag::speed);
    }

    void onPointerDown() override;
    // Every frame of the drag while the pointer is more than 5% of the screen's height from
    // where the press began: two tilt steps and a move of 0.4 against the drag.
    void onPointerDrag() override;
};

}  // namespace game
