/*
 * Resize derives the scale afresh from the sprite's own size and the current view, so repeated
 * calls do not build on the last result.
 */
#include "game/toolbox/AutoStretchSprite.h"

#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void AutoStretchSprite::Resize(bool keepAspect) {
    // Set first, so that each early return below leaves the object at its natural scale.
    transform().localScale = {1, 1, 1};
    const auto* sr = gameObject().getComponent<engine::SpriteRenderer>();
    const engine::Camera* cam = engine::Camera::main();
    if (!sr || !sr->sprite || !cam || engine::Screen::height() <= 0) return;
    const engine::Vec3 size = sr->sprite->bounds().size;
    const float w = size.x, h = size.y;
    if (!(w > 0) || !(h > 0)) return;  // nothing to stretch
    const float viewH = 2 * cam->orthographicSize;
    // orthographicSize is half the view's height: a size of 5 on a 1920 x 1080 screen gives a view
    // 10 high and about 17.8 wide.
    const float viewW =
        viewH / static_cast<float>(engine::Screen::height()) * static_cast<float>(engine::Screen::width());
    float sy = viewH / h, sx = viewW / w;
    if (keepAspect) {
        if (sx > sy)
            sy = (h / w) * sx;
        else
            sx = (w / h) * sy;
    }
    transform().localScale = {sx, sy, 1};
}

}  // namespace game
