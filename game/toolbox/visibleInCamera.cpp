/*
 * Tests the collider's box against the camera's view planes alone, so an object hidden behind
 * another still counts as visible.
 */
#include "game/toolbox/visibleInCamera.h"

#include "engine/render/ViewVolume.h"

namespace game {

bool visibleInCamera::isVisible(const engine::Camera& cam, const engine::Collider3D& objCollider) {
    const auto planes = engine::viewVolumePlanes(cam);
    return engine::boxTouchesPlanes(planes.data(), static_cast<int>(planes.size()), objCollider.bounds());
}

}  // namespace game
