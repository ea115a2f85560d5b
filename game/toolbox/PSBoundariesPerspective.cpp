/*
 * Converts a screen corner to a scene point at the start, then after each frame's updates clamps
 * the object's x and y between that point and its mirror image through the scene's origin, leaving
 * z alone.
 */
#include "game/toolbox/PSBoundariesPerspective.h"

#include <cstdio>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/render/Screen.h"

namespace game {

void PSBoundariesPerspective::start() {
    const engine::Camera* cam = MainCamera.get();
    if (!cam) throw engine::ConfigError("PSBoundariesPerspective: MainCamera is not set");
    const engine::Vec3 corner =
        cam->screenToWorldPoint({static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height()), cam->transform().position().z});
    screenBounds = {corner.x, corner.y};
    char line[64];
    std::snprintf(line, sizeof line, "(%.2f, %.2f)", screenBounds.x, screenBounds.y);
    engine::Log::write(line);
}

void PSBoundariesPerspective::lateUpdate() {
    engine::Vec3 p = transform().position();
    // Needs a bound of 0 or less: with -5, a value of -7 becomes -5, 7 becomes 5 and 3 stays as it
    // is.
    auto hold = [](float v, float bound) { return v < bound ? bound : (v > -bound ? -bound : v); };
    p.x = hold(p.x, screenBounds.x);
    p.y = hold(p.y, screenBounds.y);
    transform().setPosition(p);
}

}  // namespace game
