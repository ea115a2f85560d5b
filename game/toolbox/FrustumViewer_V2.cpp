/*
 * Builds the eight corners by trigonometry in the camera's own space, then turns and moves them
 * into the world before drawing the edges. The camera is looked up on each update, so one that is
 * removed later just ends the drawing.
 */
#include "game/toolbox/FrustumViewer_V2.h"

#include <array>
#include <cmath>

#include "engine/Error.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"

namespace game {

void FrustumViewer_V2::onEnable() {
    engine::require(gameObject().getComponent<engine::Camera>(), "FrustumViewer_V2: no Camera on ", gameObject());
}

void FrustumViewer_V2::update() {
    if (!engine::Debug::overlayEnabled()) return;
    const engine::Camera* cam = gameObject().getComponent<engine::Camera>();
    if (!cam) return;
    const engine::Transform& t = transform();
    const engine::Vec3 origin = t.position();
    const engine::Quat turn = t.rotation();
    // Half the height at distance 1, the angle being turned from degrees to radians. For 60
    // degrees it is 0.577, so at distance 10 with aspect 16:9 h is 5.77 and w about 10.26.
    const float halfTan = std::tan(cam->fieldOfView * 0.017453292f * 0.5f), aspect = cam->aspect();
    // Bottom-left, bottom-right, top-right, top-left at the near range, then at the far range.
    std::array<engine::Vec3, 8> c;
    for (int side = 0; side < 2; ++side) {
        const float d = side == 0 ? cam->nearClipPlane : cam->farClipPlane;
        const float h = d * halfTan, w = h * aspect;
        const engine::Vec3 local[4] = {{-w, -h, d}, {w, -h, d}, {w, h, d}, {-w, h, d}};
        // Near corners take slots 0 to 3 and far ones 4 to 7, so i and i + 4 are the ends of one
        // side edge.
        for (int i = 0; i < 4; ++i) c[static_cast<std::size_t>(side * 4 + i)] = origin + turn * local[i];
    }
    const engine::Color cyan{0, 1, 1, 1};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t next = (i + 1) % 4;
        engine::Debug::drawLine(c[i], c[next], cyan);
        engine::Debug::drawLine(c[i + 4], c[next + 4], cyan);
        engine::Debug::drawLine(c[i], c[i + 4], cyan);
    }
}

}  // namespace game
