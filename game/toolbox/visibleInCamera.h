#pragma once
// Whether a collider's box touches what a camera sees.
#include "engine/physics/Physics3D.h"
#include "engine/render/Camera.h"

namespace game {

class visibleInCamera {
public:
    // True when the collider's world-space box is inside or crosses the camera's view volume.
    static bool isVisible(const engine::Camera& cam, const engine::Collider3D& objCollider);
};

}  // namespace game
