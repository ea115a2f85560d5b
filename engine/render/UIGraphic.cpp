#include "engine/render/UIGraphic.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace engine {

std::shared_ptr<const Image> whiteTexture() {
    static const auto white = std::make_shared<const Image>(1, 1, Color::white());
    return white;
}

void GridLayoutGroup::setLayout() {
    const int columns = std::max(1, constraintCount);
    int i = 0;
    for (Object* child : transform().childObjects()) {
        if (!child->activeSelf()) continue;
        auto* rt = child->getComponent<RectTransform>();
        if (!rt) continue;
        const int col = i % columns, row = i / columns;
        rt->anchorMin = rt->anchorMax = {0, 1};
        rt->pivot = {0, 1};
        rt->sizeDelta = cellSize;
        rt->anchoredPosition = {col * (cellSize.x + spacing.x), -row * (cellSize.y + spacing.y)};
        ++i;
    }
}

}  // namespace engine
