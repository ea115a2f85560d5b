/*
 * Lays out a group's active children in rows from its top left corner, through their anchors and,
 * with no canvas at or above the group, their local positions too; also supplies a shared white
 * pixel.
 */
#include "engine/render/UIGraphic.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace engine {

std::shared_ptr<const Image> whiteTexture() {
    static const auto white = std::make_shared<const Image>(1, 1, Color::white());
    return white;
}

void GridLayoutGroup::setLayout() {
    // At least 1, since the column and row below divide by it.
    const int columns = std::max(1, constraintCount);
    // The group's top left corner in its own scene units, where a scene element's rectangle is
    // its size about its pivot.
    const auto* own = gameObject().getComponent<RectTransform>();
    bool inScene = true;
    for (const Object* o = &gameObject(); o && inScene; o = o->transform().parentObject())
        inScene = o->getComponent<Canvas>() == nullptr;
    const Vec2 size = own ? own->sizeDelta : Vec2{100, 100}, pivot = own ? own->pivot : Vec2{0.5f, 0.5f};
    const Vec2 topLeft{-pivot.x * size.x, (1 - pivot.y) * size.y};
    int i = 0;
    for (Object* child : transform().childObjects()) {
        // Skipped children don't advance `i`, so they leave no gap.
        if (!child->activeSelf()) continue;
        auto* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        const int col = i % columns, row = i / columns;
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = cellSize;
        // Y grows upwards, so rows go negative: with 3 columns, cells of 100 and spacing 10, `i` =
        // 4 gives (110, -110).
        rt->anchoredPosition = {col * (cellSize.x + spacing.x), -row * (cellSize.y + spacing.y)};
        if (inScene) {
            // Depth is kept; only x and y are overwritten.
            Vec3& p = child->transform().localPosition;
            p = {(topLeft.x + rt->anchoredPosition.x) * kWorldUnitsPerPixel,
                 (topLeft.y + rt->anchoredPosition.y) * kWorldUnitsPerPixel, p.z};
        }
        ++i;
    }
}

}  // namespace engine
