#include "engine/render/SoftwareRenderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Refs and Camera::main() read the current world; the picture is of `w`.
class CurrentWorld {
public:
    explicit CurrentWorld(World& w) : previous_(World::current()) { w.makeCurrent(); }
    ~CurrentWorld() {
        if (previous_) previous_->makeCurrent();
    }
    CurrentWorld(const CurrentWorld&) = delete;
    CurrentWorld& operator=(const CurrentWorld&) = delete;

private:
    World* previous_;
};

Color tint(Color texel, Color c) { return {texel.r * c.r, texel.g * c.g, texel.b * c.b, texel.a * c.a}; }

// The sprite's pixel at (u, v), fractions of its region from the bottom left.
Color texel(const Sprite& s, float u, float v) {
    const int w = std::max(1, static_cast<int>(s.rect.width)), h = std::max(1, static_cast<int>(s.rect.height));
    const int tx = std::clamp(static_cast<int>(std::floor(u * w)), 0, w - 1);
    const int ty = std::clamp(static_cast<int>(std::floor((1 - v) * h)), 0, h - 1);  // rows run downward
    return s.image->pixel(static_cast<int>(s.rect.x) + tx, static_cast<int>(s.rect.y) + ty);
}

bool drawable(const Asset<Sprite>& s) {
    return s && s->image && !s->image->empty() && s->rect.width > 0 && s->rect.height > 0;
}

// Screen pixels have their origin at the bottom left; the picture's rows run from the top.
void fillPixel(Image& img, int sx, int sy, Color c) { img.blend(sx, img.height - 1 - sy, c); }

struct Viewport {
    float x, y, w, h;
};

struct SpriteDraw {
    const SpriteRenderer* renderer;  // or, when null, the particle system below
    const ParticleSystem* particles;
    Vec2 origin, ex, ey;  // screen position of the sprite's bottom-left corner and its two edges
    float depth;
};

// Projects a point in the scene to picture pixels (origin bottom left); false if out of the view depth.
bool project(const Camera& cam, const Viewport& vp, Vec3 p, Vec2& out, float& depth) {
    const Transform& t = cam.transform();
    const Vec3 local = t.rotation().inverse() * (p - t.position());
    depth = local.z;
    const float aspect = vp.h > 0 ? vp.w / vp.h : 1.0f;
    float x, y;
    if (cam.orthographic) {
        const float hh = cam.orthographicSize;
        x = 0.5f + local.x / (2 * hh * aspect);
        y = 0.5f + local.y / (2 * hh);
    } else {
        if (local.z <= 0) return false;
        const float tanHalf = std::tan(cam.fieldOfView * 0.5f * kDeg2Rad);
        x = 0.5f + local.x / (local.z * tanHalf * aspect) * 0.5f;
        y = 0.5f + local.y / (local.z * tanHalf) * 0.5f;
    }
    out = {vp.x + x * vp.w, vp.y + y * vp.h};
    return true;
}

void drawSprite(Image& img, const Viewport& vp, const SpriteDraw& d) {
    const SpriteRenderer& r = *d.renderer;
    const float det = d.ex.x * d.ey.y - d.ex.y * d.ey.x;
    if (std::abs(det) < 1e-9f) return;
    const Vec2 corners[4] = {d.origin, d.origin + d.ex, d.origin + d.ey, d.origin + d.ex + d.ey};
    float minX = corners[0].x, maxX = minX, minY = corners[0].y, maxY = minY;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const int x0 = std::max(static_cast<int>(std::floor(std::max(minX, vp.x))), 0);
    const int x1 = std::min(static_cast<int>(std::ceil(std::min(maxX, vp.x + vp.w))), img.width);
    const int y0 = std::max(static_cast<int>(std::floor(std::max(minY, vp.y))), 0);
    const int y1 = std::min(static_cast<int>(std::ceil(std::min(maxY, vp.y + vp.h))), img.height);
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            // Pixel centre back to the sprite's own fractions (u across, v up).
            const float px = sx + 0.5f - d.origin.x, py = sy + 0.5f - d.origin.y;
            const float u = (px * d.ey.y - py * d.ey.x) / det;
            const float v = (d.ex.x * py - d.ex.y * px) / det;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            const Color t = texel(*r.sprite, r.flipX ? 1 - u : u, r.flipY ? 1 - v : v);
            fillPixel(img, sx, sy, tint(t, r.color));
        }
}

// Each particle a soft disc, full colour at its centre and faded to 0.3 of it at its rim.
void drawParticles(Image& img, const Camera& cam, const Viewport& vp, const ParticleSystem& ps) {
    const Vec3 up = cam.transform().rotation() * Vec3{0, 1, 0};
    for (const Particle& p : ps.particles()) {
        Vec2 c, e;
        float depth, d2;
        if (!(p.size > 0) || !(p.color.a > 0) || !project(cam, vp, p.position, c, depth) ||
            !project(cam, vp, p.position + up * (p.size * 0.5f), e, d2))
            continue;
        const float r = (e - c).magnitude();
        if (!(r >= 0.25f) || !std::isfinite(r)) continue;
        const int x0 = std::max(static_cast<int>(std::floor(std::max(c.x - r, vp.x))), 0);
        const int x1 = std::min(static_cast<int>(std::ceil(std::min(c.x + r, vp.x + vp.w))), img.width);
        const int y0 = std::max(static_cast<int>(std::floor(std::max(c.y - r, vp.y))), 0);
        const int y1 = std::min(static_cast<int>(std::ceil(std::min(c.y + r, vp.y + vp.h))), img.height);
        for (int sy = y0; sy < y1; ++sy)
            for (int sx = x0; sx < x1; ++sx) {
                const float d = Vec2{sx + 0.5f - c.x, sy + 0.5f - c.y}.magnitude() / r;
                if (d >= 1) continue;
                Color k = p.color;
                k.a *= 1 - 0.7f * d;
                fillPixel(img, sx, sy, k);
            }
    }
}

void drawSprites(Image& img, const Camera& cam, World& w) {
    const Viewport vp{cam.rect.x * img.width, cam.rect.y * img.height, cam.rect.width * img.width,
                      cam.rect.height * img.height};
    std::vector<SpriteDraw> draws;
    for (const SpriteRenderer* r : w.findObjectsOfType<SpriteRenderer>()) {
        if (!r->isActiveAndEnabled() || !drawable(r->sprite)) continue;
        const int layer = r->gameObject().layer;
        if (layer >= 0 && layer < 32 && !((static_cast<unsigned>(cam.cullingMask) >> layer) & 1u)) continue;
        const Sprite& s = *r->sprite;
        const Vec2 size = s.sizeInUnits();
        const float left = -s.pivot.x * size.x, bottom = -s.pivot.y * size.y;
        const Transform& t = r->transform();
        Vec2 p00, p10, p01, centre;
        float d0, d1, d2, depth;
        if (!project(cam, vp, t.transformPoint({left, bottom, 0}), p00, d0) ||
            !project(cam, vp, t.transformPoint({left + size.x, bottom, 0}), p10, d1) ||
            !project(cam, vp, t.transformPoint({left, bottom + size.y, 0}), p01, d2) ||
            !project(cam, vp, t.position(), centre, depth))
            continue;
        if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
        draws.push_back({r, nullptr, p00, p10 - p00, p01 - p00, depth});
    }
    for (const ParticleSystem* ps : w.findObjectsOfType<ParticleSystem>()) {
        if (!ps->isActiveAndEnabled() || ps->particleCount() == 0) continue;
        const int layer = ps->gameObject().layer;
        if (layer >= 0 && layer < 32 && !((static_cast<unsigned>(cam.cullingMask) >> layer) & 1u)) continue;
        Vec2 at;
        float depth;
        project(cam, vp, ps->transform().position(), at, depth);
        draws.push_back({nullptr, ps, {}, {}, {}, depth});
    }
    auto order = [](const SpriteDraw& d) { return d.renderer ? d.renderer->sortingOrder : d.particles->sortingOrder; };
    std::stable_sort(draws.begin(), draws.end(), [&](const SpriteDraw& a, const SpriteDraw& b) {
        const int oa = order(a), ob = order(b);
        if (oa != ob) return oa < ob;
        return a.depth > b.depth;
    });
    for (const auto& d : draws) {
        if (d.renderer)
            drawSprite(img, vp, d);
        else
            drawParticles(img, cam, vp, *d.particles);
    }
}

// The rectangle an element fills: its own, or that of the nearest rectangle above it.
Rect elementRect(const Object& o) {
    for (const Object* x = &o; x; x = x->transform().parentObject()) {
        if (const auto* rt = x->getComponent<RectTransform>()) return rt->screenRect();
        if (x->getComponent<Canvas>()) break;
    }
    const ScreenState& s = o.world().screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

void drawImage(Image& img, const UIImage& ui, Rect r) {
    if (drawable(ui.sprite) && ui.preserveAspect) {
        const float aspect = ui.sprite->rect.width / ui.sprite->rect.height;
        if (r.width / r.height > aspect) {
            const float w = r.height * aspect;
            r.x += (r.width - w) * 0.5f;
            r.width = w;
        } else {
            const float h = r.width / aspect;
            r.y += (r.height - h) * 0.5f;
            r.height = h;
        }
    }
    const int x0 = std::max(static_cast<int>(std::floor(r.x)), 0);
    const int x1 = std::min(static_cast<int>(std::ceil(r.xMax())), img.width);
    const int y0 = std::max(static_cast<int>(std::floor(r.y)), 0);
    const int y1 = std::min(static_cast<int>(std::ceil(r.yMax())), img.height);
    for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
            const float u = (sx + 0.5f - r.x) / r.width, v = (sy + 0.5f - r.y) / r.height;
            if (u < 0 || u >= 1 || v < 0 || v >= 1) continue;
            const Color c = drawable(ui.sprite) ? tint(texel(*ui.sprite, u, v), ui.color) : ui.color;
            fillPixel(img, sx, sy, c);
        }
}

// Draws a canvas's images in hierarchy order: later siblings and children on top.
void drawTree(Image& img, const Object& o, float fx, float fy) {
    if (!o.activeInHierarchy()) return;
    for (const UIImage* ui : o.getComponents<UIImage>()) {
        if (!ui->isActiveAndEnabled()) continue;
        const Rect r = elementRect(o);
        if (!(r.width > 0) || !(r.height > 0)) continue;
        drawImage(img, *ui, {r.x * fx, r.y * fy, r.width * fx, r.height * fy});
    }
    for (const Object* ch : o.transform().childObjects()) drawTree(img, *ch, fx, fy);
}

bool underCanvas(const Object& o) {
    for (const Object* p = o.transform().parentObject(); p; p = p->transform().parentObject())
        if (p->getComponent<Canvas>()) return true;
    return false;
}

void drawCanvases(Image& img, World& w) {
    std::vector<const Canvas*> roots;
    for (const Canvas* c : w.findObjectsOfType<Canvas>())
        if (c->isActiveAndEnabled() && !underCanvas(c->gameObject())) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    const ScreenState& s = w.screen();
    const float fx = s.width > 0 ? static_cast<float>(img.width) / s.width : 1.0f;
    const float fy = s.height > 0 ? static_cast<float>(img.height) / s.height : 1.0f;
    for (const Canvas* c : roots) drawTree(img, c->gameObject(), fx, fy);
}

}  // namespace

Image renderScene(World& w, int width, int height) {
    if (width <= 0 || height <= 0) return Image();
    CurrentWorld current(w);
    const Camera* cam = Camera::main();
    Color background = Color::black();
    if (cam && (cam->clearFlags == CameraClearFlags::SolidColor || cam->clearFlags == CameraClearFlags::Skybox)) {
        background = cam->backgroundColor;
        background.a = 1;  // the screen itself is opaque
    }
    Image img(width, height, background);
    if (cam) drawSprites(img, *cam, w);
    drawCanvases(img, w);
    return img;
}

}  // namespace engine
