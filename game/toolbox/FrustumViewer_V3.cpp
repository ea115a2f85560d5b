/*
 * Asks the engine for the four far corners in the camera's space, and turns each into a world
 * direction for a ray from the object's position.
 */
#include "game/toolbox/FrustumViewer_V3.h"

#include "engine/Error.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/ViewVolume.h"

namespace game {

void FrustumViewer_V3::onEnable() {
    engine::require(gameObject().getComponent<engine::Camera>(), "FrustumViewer_V3: no Camera on ", gameObject());
}

void FrustumViewer_V3::update() {
    const engine::Camera* cam = gameObject().getComponent<engine::Camera>();
    if (!cam) return;
    const engine::Transform& t = transform();
    const engine::Vec3 origin = t.position(), scale = t.lossyScale();
    // The rectangle {0, 0, 1, 1} takes in the whole view; a smaller one would pull the corners
    // inwards.
    for (const engine::Vec3& corner : engine::frustumCorners(*cam, {0, 0, 1, 1}, cam->farClipPlane)) {
        // A direction: the camera's rotation and scale, no translation.
        const engine::Vec3 direction = t.rotation() * engine::Vec3::scaled(corner, scale);
        engine::Debug::drawRay(origin, direction, engine::Color{0, 0, 1, 1});
    }
}

}  // namespace game
