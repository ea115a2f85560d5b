/*
 * Derives the box from the screen's aspect ratio: an orthographic size of 5 at 1920 by 1080 gives
 * about 17.78 by 10, and a screen height of 0 gives width 0 instead of a division by zero.
 */
#include "game/toolbox/Util.h"

#include "engine/render/Screen.h"
#include "engine/scene/Object.h"

namespace game {

engine::Bounds Util::OrthographicBounds(const engine::Camera& camera) {
    const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
    const float height = 2 * camera.orthographicSize;
    return {camera.transform().position(), {h > 0 ? w / h * height : 0, height, 0}};
}

}  // namespace game
