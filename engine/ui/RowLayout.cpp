#include "engine/ui/RowLayout.h"

#include <vector>

#include "engine/Error.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

namespace engine {

void RowLayout::arrange() {
    // Called every frame: the path is built only when the message is needed.
    auto* own = gameObject().getComponent<RectTransform>();
    if (!own) throw ConfigError("a RowLayout needs a RectTransform on its object \"" + gameObject().path() + "\"");
    std::vector<std::pair<Object*, RectTransform*>> items;
    for (Object* child : transform().childObjects())
        if (child->activeSelf())
            if (auto* r = child->getComponent<RectTransform>()) items.emplace_back(child, r);
    if (items.empty()) return;
    float total = spacing * static_cast<float>(items.size() - 1);
    for (auto& [o, r] : items) total += r->sizeDelta.x;
    // The own width in reference pixels. A stretched rectangle is measured on the screen, where
    // the scales of its parents (a panel's show animation) are taken out again.
    float width = own->sizeDelta.x;
    if (own->anchorMin.x != own->anchorMax.x) {
        const Canvas* canvas = own->canvas();
        float scale = canvas ? canvas->scaleFactor() : 1.0f;
        for (const Object* o = &gameObject(); o && !o->getComponent<Canvas>(); o = o->transform().parentObject())
            scale *= o->transform().localScale.x;
        width = scale > 0 ? own->screenRect().width / scale : 0;
    }
    const float k = total > width && width > 0 ? width / total : 1.0f;
    float x = -total * k / 2;
    for (auto& [o, r] : items) {
        const float w = r->sizeDelta.x * k;
        r->anchorMin = {0.5f, 0.5f};
        r->anchorMax = {0.5f, 0.5f};
        r->anchoredPosition = {x + w / 2 + (r->pivot.x - 0.5f) * w, 0};
        o->transform().localScale = {k, k, 1};
        x += w + spacing * k;
    }
}

}  // namespace engine
