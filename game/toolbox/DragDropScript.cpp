/*
 * update picks an object on the press, moves it while the button is held and lets go on release.
 * The depth and offset taken at the press stay fixed for the whole drag.
 */
#include "game/toolbox/DragDropScript.h"

#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/ViewVolume.h"

namespace game {

using engine::Vec3;

engine::Object* DragDropScript::ReturnClickedObject(std::optional<engine::RaycastHit>& hit) {
    hit.reset();
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return nullptr;
    hit = engine::Physics3D::current().raycastFromScreen(*cam, engine::Input::mousePosition());
    return hit ? hit->object.get() : nullptr;
}

void DragDropScript::update() {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const engine::Vec2 pointer = engine::Input::mousePosition();
    if (engine::Input::getMouseButtonDown(0)) {
        std::optional<engine::RaycastHit> hit;
        engine::Object* picked = ReturnClickedObject(hit);
        getTarget = picked;
        if (picked) {
            isMouseDragging = true;
            const Vec3 at = picked->transform().position();
            positionOfScreen = cam->worldToScreenPoint(at);
            // Keeps the grabbed spot under the pointer: an object at x 5 pressed at x 4.8 has an
            // offset of 0.2, so it does not jump sideways.
            offsetValue = at - cam->screenToWorldPoint({pointer.x, pointer.y, positionOfScreen.z});
        }
    }
    if (engine::Input::getMouseButtonUp(0)) {
        isMouseDragging = false;
    } else if (isMouseDragging) {
        engine::Object* dragged = getTarget.get();
        if (!dragged) {
            isMouseDragging = false;  // destroyed while dragged
            return;
        }
        const Vec3 p = cam->screenToWorldPoint({pointer.x, pointer.y, positionOfScreen.z});
        // The lift is added to the fixed offset, not to the object's current height, so it does
        // not build up from frame to frame.
        dragged->transform().setPosition({p.x + offsetValue.x, offsetValue.y + kLift, p.z + offsetValue.z});
    }
}

}  // namespace game
