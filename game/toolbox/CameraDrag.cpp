/*
 * A press stores its pixel position, and the drag calls measure from that fixed origin, so a
 * pointer held away from it keeps the camera moving.
 */
#include "game/toolbox/CameraDrag.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/render/Camera.h"

namespace game {

void CameraDrag::onPointerDown() {
    const engine::Vec2 p = engine::Input::mousePosition();
    mouseOrigin = {p.x, p.y, 0};
}

void CameraDrag::onPointerDrag() {
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const engine::Vec2 p = engine::Input::mousePosition();
    const float dy = cam->screenToViewportPoint(engine::Vec3{p.x, p.y, 0} - mouseOrigin).y;
    if (std::abs(dy) <= 0.05f) return;
    const float s = dy > 0 ? 1.0f : -1.0f;
    engine::Transform& t = cam->transform();
    t.rotateAround(t.position(), t.right(), s * speed);
    const engine::Vec3 e = t.eulerAngles();
    t.setEulerAngles({e.x + s * speed, e.y, e.z});
    t.translate({0, s * -0.4f, 0});
    // Checked after both turns and the move, so a preset replaces their result, heading and place
    // included. Both preset angles lie one degree inside the limits, so a snap does not itself
    // trigger the other check.
    if (t.eulerAngles().x >= 50) {
        t.setEulerAngles({49, 45, 0});
        t.setPosition({-7, 15.8f, -7});
    }
    if (t.eulerAngles().x < 25) {
        t.setEulerAngles({26, 45, 0});
        t.setPosition({-7, 6.4f, -7});
    }
}

}  // namespace game
