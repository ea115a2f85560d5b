#include "engine/ui/BannerSpace.h"

#include <algorithm>

#include "engine/Error.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "engine/services/Ads.h"

namespace engine {

void BannerSpace::start() {
    require(gameObject().getComponent<RectTransform>(), "a BannerSpace needs a RectTransform on its object \"",
            gameObject().path(), "\"");
}

void BannerSpace::update() {
    const ScreenState& screen = world().screen();
    const Rect banner = ads::sdk().bannerArea(screen);
    float bottom = 0, top = 0;
    if (banner.width > 0 && banner.height > 0 && screen.height > 0) {
        const float h = static_cast<float>(screen.height);
        // A banner nearer the bottom takes the strip below its top edge; otherwise the one above.
        if (banner.y + banner.height / 2 < h / 2)
            bottom = std::clamp(banner.yMax(), 0.0f, h);
        else
            top = std::clamp(h - banner.y, 0.0f, h);
    }
    apply(bottom, top);
}

void BannerSpace::onDisable() {
    apply(0, 0);
}

void BannerSpace::apply(float bottom, float top) {
    auto* rect = gameObject().getComponent<RectTransform>();
    Canvas* canvas = rect ? rect->canvas() : nullptr;
    if (canvas) {
        canvas->reservedBottom = bottom;
        canvas->reservedTop = top;
    }
    if (rect) {
        const float s = canvas ? canvas->scaleFactor() : 1.0f;
        const float b = bottom / s, t = top / s;
        // The rectangle loses both strips: its height shrinks by them and its bottom edge rises by
        // the lower one, wherever its pivot is.
        rect->sizeDelta.y = -(b + t);
        rect->anchoredPosition.y = b * (1 - rect->pivot.y) - t * rect->pivot.y;
    }
    if (Camera* cam = camera.get()) {
        const float h = static_cast<float>(std::max(1, world().screen().height));
        cam->rect.y = bottom / h;
        cam->rect.height = std::max(0.0f, 1.0f - (bottom + top) / h);
    }
}

}  // namespace engine
