/*
 * Collects debug lines per world and turns them into quads for an overlay picture. drawLine files
 * a line under the current world with its expiry time and frame, lines() drops the expired ones,
 * and buildOverlay projects the rest through the main camera. The overlay switch is shared by all
 * worlds and affects only the building.
 */
#include "engine/render/DebugDraw.h"

#include <cmath>
#include <map>

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace engine::Debug {

namespace {
bool enabled = false;
std::map<const World*, std::vector<Line>>& table() {
    static std::map<const World*, std::vector<Line>> t;
    return t;
}

// A line from a to b, `px` pixels wide, as a quad in picture pixels.
void segment(DrawList& out, Vec2 a, Vec2 b, float px, Rgba8 c, const ClipRect* clip) {
    Vec2 d = b - a;
    const float len = d.magnitude();
    // The normal below divides by len, so a line too short or not finite is dropped.
    if (!(len > 1e-4f) || !std::isfinite(len)) return;
    const Vec2 n{-d.y / len * px * 0.5f, d.x / len * px * 0.5f};
    const DrawVertex v[4] = {{a + n, c, {}}, {b + n, c, {}}, {b - n, c, {}}, {a - n, c, {}}};
    out.quad(nullptr, BlendMode::Alpha, clip, v);
}
}  // namespace

void drawLine(Vec3 start, Vec3 end, Color color, float duration) {
    World* w = World::current();
    if (!w) return;
    // A negative duration counts as 0. A line drawn at time 10 for 2 seconds stays until the clock
    // passes 12.
    table()[w].push_back({start, end, color, w->clock().time + std::max(0.0f, duration), w->clock().frameCount});
}

void drawRay(Vec3 start, Vec3 direction, Color color, float duration) {
    drawLine(start, start + direction, color, duration);
}

void setOverlayEnabled(bool on) {
    enabled = on;
}
bool overlayEnabled() {
    return enabled;
}

const std::vector<Line>& lines(World& w) {
    auto& list = table()[&w];
    const double now = w.clock().time;
    const auto frame = w.clock().frameCount;
    // A line of no duration lasts the frame it was drawn in.
    std::erase_if(list, [&](const Line& l) { return l.until < now && l.frame != frame; });
    return list;
}

void buildOverlay(World& w, int width, int height, DrawList& out) {
    out.reset();
    if (!enabled) return;
    const auto& all = lines(w);
    if (all.empty()) return;
    World* previous = World::current();
    w.makeCurrent();
    if (const Camera* cam = Camera::main()) {
        const float fx = w.screen().width > 0 ? static_cast<float>(width) / w.screen().width : 1;
        const float fy = w.screen().height > 0 ? static_cast<float>(height) / w.screen().height : 1;
        for (const Line& l : all) {
            const Vec3 a = cam->worldToScreenPoint(l.start), b = cam->worldToScreenPoint(l.end);
            // The perspective divide would mirror an end behind the camera, so the whole line is
            // left out, not clipped.
            if (!cam->orthographic && (a.z <= 0 || b.z <= 0)) continue;
            // Screen y runs up and picture y runs down: with fy = 2 and height 600, screen y 100
            // lands at 600 - 200 = 400.
            segment(out, {a.x * fx, height - a.y * fy}, {b.x * fx, height - b.y * fy}, 2.0f, toRgba8(l.color), nullptr);
        }
    }
    if (previous) previous->makeCurrent();
}

}  // namespace engine::Debug
