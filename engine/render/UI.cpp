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

Canvas* RectTransform::canvas() const {
    for (const Object* o = &gameObject(); o; o = o->transform().parentObject())
        if (auto* c = o->getComponent<Canvas>()) return c;
    return nullptr;
}

namespace {

// Maps a level's reference-pixel coordinates to screen pixels, per axis: screen = local * s + o.
struct Mapping {
    float sx = 1, sy = 1, ox = 0, oy = 0;
};

// The rectangle of `o` in its own reference pixels, and the mapping of those to the screen.
void layout(const Object& o, Rect& rect, Mapping& m) {
    const ScreenState& screen = o.world().screen();
    if (const auto* c = o.getComponent<Canvas>()) {
        const float s = c->scaleFactor();
        m = {s, s, 0, 0};
        rect = {0, 0, screen.width / s, screen.height / s};
        return;
    }
    if (const Object* p = o.transform().parentObject()) {
        layout(*p, rect, m);
    } else {
        // Outside any canvas: laid out in the screen at scale 1.
        m = {};
        rect = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    }
    const auto* rt = o.getComponent<RectTransform>();
    if (!rt) return;  // a plain object passes its parent's rectangle through
    rect = rt->rectInParent(rect);
    // The local scale works about the pivot and carries over to everything below.
    const Vec3 k = o.transform().localScale;
    const float px = rect.x + rt->pivot.x * rect.width, py = rect.y + rt->pivot.y * rect.height;
    m.ox += m.sx * px * (1 - k.x);
    m.oy += m.sy * py * (1 - k.y);
    m.sx *= k.x;
    m.sy *= k.y;
}

}  // namespace

Rect RectTransform::rect() const {
    Rect r;
    Mapping m;
    layout(gameObject(), r, m);
    return {-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

Rect RectTransform::screenRect() const {
    Rect r;
    Mapping m;
    layout(gameObject(), r, m);
    const float x0 = r.x * m.sx + m.ox, x1 = r.xMax() * m.sx + m.ox;
    const float y0 = r.y * m.sy + m.oy, y1 = r.yMax() * m.sy + m.oy;
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

}  // namespace engine
