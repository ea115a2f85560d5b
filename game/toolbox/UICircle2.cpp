/*
 * Builds the circle as a fan of quads around the rect's pivot, each joining the previous rim point
 * to the next one. The sweep starts on the left, because the radii are negative. update keeps the
 * ring's thickness within the rect, and onPopulateMesh reads that thickness, the fill mode and the
 * percentage to place the corners, which SetVbo turns into coloured vertices.
 */
#include "game/toolbox/UICircle2.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace game {

namespace {
constexpr float kDeg2Rad = 0.017453292f;
}

void UICircle2::setTexture(engine::Asset<engine::Sprite> t) {
    // Setting the same sprite again returns early, so no rebuild is requested for it.
    if (t == m_Texture) return;
    m_Texture = std::move(t);
    setVerticesDirty();
    setMaterialDirty();
}

std::shared_ptr<const engine::Image> UICircle2::mainTexture() const {
    // A missing sprite, or one without an image, falls back to plain white, so the circle still
    // has a texture to draw with.
    return m_Texture && m_Texture->image ? m_Texture->image : engine::whiteTexture();
}

std::array<engine::UIVertex, 4> UICircle2::SetVbo(const engine::Vec2 (&vertices)[4],
                                                  const engine::Vec2 (&uvs)[4]) const {
    std::array<engine::UIVertex, 4> quad;
    for (int i = 0; i < 4; ++i) {
        engine::UIVertex v = engine::UIVertex::simpleVert();
        v.color = engine::toRgba8(color);
        v.position = {vertices[i].x, vertices[i].y, 0};
        v.uv0 = uvs[i];
        quad[i] = v;
    }
    return quad;
}

void UICircle2::update() {
    const auto* rt = gameObject().getComponent<engine::RectTransform>();
    const float width = rt ? rt->rect().width : 0;
    // With a width of 8, a thikness of 5 becomes 4. The result is stored in the field, so widening
    // the rect later does not bring the 5 back.
    thikness = static_cast<int>(std::clamp(static_cast<float>(thikness), 0.0f, std::max(0.0f, width * 0.5f)));
}

void UICircle2::onPopulateMesh(engine::VertexHelper& vh) {
    const auto* rt = gameObject().getComponent<engine::RectTransform>();
    const engine::Rect r = rt ? rt->rect() : engine::Rect{};
    const engine::Vec2 pivot = rt ? rt->pivot : engine::Vec2{0.5f, 0.5f};
    const float outer = -pivot.x * r.width;
    const float inner = static_cast<float>(thikness) - pivot.x * r.width;
    // Cleared before the checks below, so a refused or empty circle leaves no quads behind.
    vh.clear();
    if (segments <= 0) {
        engine::Log::error("UICircle2: segments must be above 0, not " + std::to_string(segments) + "; nothing drawn");
        return;
    }
    engine::Vec2 prevX{0, 0}, prevY{0, 0};
    // One quad more than segments is counted because the first has no area: it only sets the
    // previous points. With 360 segments, 100 per cent gives 361 quads and a closed circle, and 50
    // per cent gives 180.
    const int quads = static_cast<int>((static_cast<float>(fillPercent) / 100.0f) * static_cast<float>(segments + 1));
    if (quads < 1) return;
    const float step = 360.0f / static_cast<float>(segments);
    const engine::Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < quads; ++i) {
        const float angle = static_cast<float>(i) * step * kDeg2Rad;
        const float c = std::cos(angle), s = std::sin(angle);
        const engine::Vec2 a = prevX, b{outer * c, outer * s};
        engine::Vec2 cc{0, 0}, d{0, 0};
        // When filled, the last two corners stay at the pivot and the quad collapses into a
        // triangle; otherwise they follow the inner rim.
        if (!fill) {
            cc = {inner * c, inner * s};
            d = prevY;
        }
        const engine::Vec2 corners[4] = {a, b, cc, d};
        const auto quad = SetVbo(corners, uvs);
        const engine::UIVertex q[4] = {quad[0], quad[1], quad[2], quad[3]};
        vh.addUIVertexQuad(q);
        prevX = b;
        prevY = cc;
    }
}

}  // namespace game
