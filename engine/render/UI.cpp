#include "engine/render/UI.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/scene/World.h"

namespace engine {

std::span<const char* const> enumNames(TextAnchor) {
    static constexpr std::array<const char*, 9> n{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                  "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                  "LowerLeft",  "LowerCenter",  "LowerRight"};
    return n;
}

std::span<const char* const> enumNames(ScreenMatchMode) {
    static constexpr std::array<const char*, 2> n{"MatchWidthOrHeight", "Expand"};
    return n;
}

float Canvas::scaleFactor() const {
    const ScreenState& s = world().screen();
    if (!(referenceResolution.x > 0) || !(referenceResolution.y > 0) || s.width <= 0 || s.height <= 0) return 1;
    if (screenMatchMode == ScreenMatchMode::Expand) {
        const float free =
            std::max(1.0f, static_cast<float>(s.height) - std::max(0.0f, reservedBottom) - std::max(0.0f, reservedTop));
        return std::min(static_cast<float>(s.width) / referenceResolution.x, free / referenceResolution.y);
    }
    // Blending in log space keeps a screen twice as wide and half as tall at scale 1 for match 0.5.
    const float logW = std::log2(static_cast<float>(s.width) / referenceResolution.x);
    const float logH = std::log2(static_cast<float>(s.height) / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(logW + (logH - logW) * m);
}

Rect RectTransform::rectInParent(Rect parent) const {
    const float aMinX = parent.x + anchorMin.x * parent.width, aMaxX = parent.x + anchorMax.x * parent.width;
    const float aMinY = parent.y + anchorMin.y * parent.height, aMaxY = parent.y + anchorMax.y * parent.height;
    const float w = aMaxX - aMinX + sizeDelta.x, h = aMaxY - aMinY + sizeDelta.y;
    // anchoredPosition places the pivot relative to the anchors' own point at the pivot fraction.
    const float px = aMinX + (aMaxX - aMinX) * pivot.x + anchoredPosition.x;
    const float py = aMinY + (aMaxY - aMinY) * pivot.y + anchoredPosition.y;
    return {px - pivot.x * w, py - pivot.y * h, w, h};
}

// The nearest canvas, on this object or up from it: the top of the chain.
Canvas* RectTransform::canvas() const {
    keepChain();
    return canvas_;
}

// Maps a level's reference-pixel coordinates to screen pixels, per axis: screen = local * s + o.
struct RectTransform::Mapping {
    float sx = 1, sy = 1, ox = 0, oy = 0;
};

void RectTransform::findChain() const {
    chain_.clear();
    canvas_ = nullptr;
    for (const Object* o = &gameObject(); o; o = o->transform().parentObject()) {
        if ((canvas_ = o->getComponent<Canvas>())) break;
        chain_.push_back({o, o->getComponent<RectTransform>()});
    }
    chainVersion_ = gameObject().world().shapeVersion();
}

void RectTransform::keepChain() const {
    if (chainVersion_ != gameObject().world().shapeVersion()) findChain();
}

// From the canvas (or the screen, outside any) down the chain: each level's rectangle in its
// parent's, its local scale working about its pivot and carrying over to everything below. A
// canvas on the object itself leaves no chain: its rectangle is the whole screen.
void RectTransform::layout(Rect& rect, Mapping& m) const {
    keepChain();
    const ScreenState& screen = gameObject().world().screen();
    if (const Canvas* c = canvas_) {
        const float s = c->scaleFactor();
        m = {s, s, 0, 0};
        rect = {0, 0, screen.width / s, screen.height / s};
    } else {
        // Outside any canvas: laid out in the screen at scale 1.
        m = {};
        rect = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    }
    for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
        const RectTransform* rt = it->rect;
        if (!rt) continue;
        rect = rt->rectInParent(rect);
        const Vec3 k = it->object->transform().localScale;
        const float px = rect.x + rt->pivot.x * rect.width, py = rect.y + rt->pivot.y * rect.height;
        m.ox += m.sx * px * (1 - k.x);
        m.oy += m.sy * py * (1 - k.y);
        m.sx *= k.x;
        m.sy *= k.y;
    }
}

Rect RectTransform::rect() const {
    Rect r;
    Mapping m;
    layout(r, m);
    return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

Rect RectTransform::screenRect() const {
    Rect r;
    Mapping m;
    layout(r, m);
    const float x0 = r.x * m.sx + m.ox, x1 = r.xMax() * m.sx + m.ox;
    const float y0 = r.y * m.sy + m.oy, y1 = r.yMax() * m.sy + m.oy;
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

}  // namespace engine
