#pragma once
// Lets the player drag any object with a 3D collider: a press on it picks it up, it follows the
// pointer at the depth it had from the main camera, held 0.6 above the height it was pressed at
// (relative to the pointer), and a release drops it.
#include <optional>

#include "engine/physics/Physics3D.h"
#include "engine/physics/PointerEvents.h"

namespace game {

class DragDropScript : public engine::Behaviour<DragDropScript> {
public:
    static constexpr const char* kTypeName = "DragDropScript";
    static constexpr float kLift = 0.6f;

    engine::Ref<engine::Object> getTarget;  // the object being dragged
    bool isMouseDragging = false;
    engine::Vec3 offsetValue;       // target position minus the pointer's world point at the press
    engine::Vec3 positionOfScreen;  // the target's screen position at the press; z is the depth

    template <class V>
    static void fields(V& v) {
        v.runtime("getTarget", &DragDropScript::getTarget);
        v.runtime("isMouseDragging", &DragDropScript::isMouseDragging);
        v.runtime("offsetValue", &DragDropScript::offsetValue);
        v.runtime("positionOfScreen", &DragDropScript::positionOfScreen);
    }

    void update() override;
    // The object of the first 3D collider under the pointer, on the ray-cast layers; fills hit.
    engine::Object* ReturnClickedObject(std::optional<engine::RaycastHit>& hit);
};

}  // namespace game
