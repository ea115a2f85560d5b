#include "platform/sdl/SdlDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

namespace sdl {

using engine::Camera;
using engine::Color;
using engine::Object;
using engine::Rect;
using engine::TextAnchor;
using engine::Vec2;
using engine::Vec3;

namespace {

Uint8 byte(float v) {
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    return static_cast<Uint8>(std::lround(v * 255.0f));
}

bool drawable(const engine::Asset<engine::Sprite>& s) {
    return s && s->image && !s->image->empty() && s->rect.width > 0 && s->rect.height > 0;
}

// The sprite's region clamped to its image (SDL's rows run from the top, as the image's do).
SDL_Rect sourceRect(const engine::Sprite& s) {
    const int iw = s.image->width, ih = s.image->height;
    const int x0 = std::clamp(static_cast<int>(std::floor(s.rect.x)), 0, iw);
    const int y0 = std::clamp(static_cast<int>(std::floor(s.rect.y)), 0, ih);
    const int x1 = std::clamp(static_cast<int>(std::ceil(s.rect.xMax())), 0, iw);
    const int y1 = std::clamp(static_cast<int>(std::ceil(s.rect.yMax())), 0, ih);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool culled(const Camera& cam, const Object& o) {
    const int layer = o.layer;
    return layer >= 0 && layer < 32 && !((static_cast<unsigned>(cam.cullingMask) >> layer) & 1u);
}

// Horizontal and vertical placement of a text anchor: 0 left/top, 1 centre, 2 right/bottom.
int column(TextAnchor a) {
    return static_cast<int>(a) % 3;
}
int row(TextAnchor a) {
    return static_cast<int>(a) / 3;
}
HAlign halign(TextAnchor a) {
    return column(a) == 0 ? HAlign::Left : column(a) == 2 ? HAlign::Right : HAlign::Center;
}

// The rectangle an element fills: its own, or that of the nearest rectangle above it.
Rect elementRect(const Object& o) {
    for (const Object* x = &o; x; x = x->transform().parentObject()) {
        if (const auto* rt = x->getComponent<engine::RectTransform>()) return rt->screenRect();
        if (x->getComponent<engine::Canvas>()) break;
    }
    const engine::ScreenState& s = o.world().screen();
    return {0, 0, static_cast<float>(s.width), static_cast<float>(s.height)};
}

bool underCanvas(const Object& o) {
    for (const Object* p = o.transform().parentObject(); p; p = p->transform().parentObject())
        if (p->getComponent<engine::Canvas>()) return true;
    return false;
}

// The largest rectangle of the sprite's shape centred in `r`.
Rect fitted(Rect r, const engine::Sprite& s) {
    const float aspect = s.rect.width / s.rect.height;
    if (r.width / r.height > aspect) {
        const float nw = r.height * aspect;
        r.x += (r.width - nw) * 0.5f;
        r.width = nw;
    } else {
        const float nh = r.width / aspect;
        r.y += (r.height - nh) * 0.5f;
        r.height = nh;
    }
    return r;
}

// A UI element with no canvas on its object or above it stands in the scene, as on a canvas in
// world space: one reference pixel is this many scene units (before the object's own scale).
constexpr float kWorldUnitsPerPixel = 0.01f;

bool inScene(const Object& o) {
    return !o.getComponent<engine::Canvas>() && !underCanvas(o);
}

// A scene element's rectangle in its object's local units: its RectTransform's size about the
// pivot, else none (a text then sits at the object's position by its alignment) for text and
// the default element size for an image.
Rect localRect(const Object& o, bool image) {
    Vec2 size = image ? Vec2{100, 100} : Vec2{0, 0}, pivot{0.5f, 0.5f};
    if (const auto* rt = o.getComponent<engine::RectTransform>()) {
        size = rt->sizeDelta;
        pivot = rt->pivot;
    }
    const float w = size.x * kWorldUnitsPerPixel, h = size.y * kWorldUnitsPerPixel;
    return {-pivot.x * w, -pivot.y * h, w, h};
}

// Screen pixels per reference pixel for an element, and the local scales between it and its
// canvas (a panel scaled by an animation scales its text with it).
struct TextScale {
    float canvas = 1;
    float x = 1, y = 1;
};
TextScale textScale(const Object& o) {
    TextScale s;
    for (const Object* x = &o; x; x = x->transform().parentObject()) {
        if (const auto* c = x->getComponent<engine::Canvas>()) {
            s.canvas = c->scaleFactor();
            break;
        }
        s.x *= std::abs(x->transform().localScale.x);
        s.y *= std::abs(x->transform().localScale.y);
    }
    return s;
}

enum class DrawKind { Sprite, Text, WorldImage, WorldText };
struct SceneDraw {
    DrawKind kind;
    const engine::Component* component;
    int sortingOrder;
    float depth;
    Vec2 origin, ex, ey;  // sprites: the projected quad
    bool ui = false;      // UI elements in the scene draw above sprites and text meshes
};

}  // namespace

SceneDrawer::SceneDrawer(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {}

void SceneDrawer::clearTextures() {
    images_.clear();
    text_.clearTextures();
}

SDL_Texture* SceneDrawer::texture(const std::shared_ptr<const engine::Image>& image) {
    const ImageTexture* e = entry(image);
    return e ? e->texture.get() : nullptr;
}

const SceneDrawer::ImageTexture* SceneDrawer::entry(const std::shared_ptr<const engine::Image>& image) {
    if (!image || image->empty()) return nullptr;
    if (ImageTexture* hit = images_.find(image.get())) {
        // The same address may hold a newer image once the old one is gone.
        if (hit->image.lock() == image) return hit->texture ? hit : nullptr;
        images_.erase(image.get());
    }
    std::shared_ptr<SDL_Texture> t;
    if (SDL_Texture* made =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, image->width, image->height))
        t.reset(made, TextureDeleter{});
    bool opaque = false;
    if (t) {
        SDL_UpdateTexture(t.get(), nullptr, image->rgba.data(), image->width * 4);
        SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
        opaque = true;
        for (std::size_t i = 3; i < image->rgba.size() && opaque; i += 4) opaque = image->rgba[i] == 255;
    } else {
        engine::Log::warn("runestack: a " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                           " picture cannot be drawn (SDL: " + SDL_GetError() + ")");
    }
    // Kept even when empty, so the failure is logged once.
    const ImageTexture& kept = images_.put(image.get(), ImageTexture{image, std::move(t), opaque});
    return kept.texture ? &kept : nullptr;
}

void SceneDrawer::draw(engine::World& w, int width, int height) {
    DrawList list;
    record(w, width, height, list);
    list.replay(renderer_);
}

void SceneDrawer::record(engine::World& w, int width, int height, DrawList& out) {
    out.reset();
    out_ = &out;
    // The main camera and the layout are those of the current world: make it `w` for the call.
    engine::World* previous = engine::World::current();
    w.makeCurrent();
    drawWorld(w, width, height);
    if (previous) previous->makeCurrent();
    out_ = nullptr;
}

void SceneDrawer::drawWorld(engine::World& w, int width, int height) {
    width_ = width;
    height_ = height;
    // Images whose assets are gone free their textures.
    images_.eraseIf([](const engine::Image*, const ImageTexture& t) { return t.image.expired(); });

    const Camera* cam = Camera::main();
    Color bg = Color::black();
    if (cam && (cam->clearFlags == engine::CameraClearFlags::SolidColor ||
                cam->clearFlags == engine::CameraClearFlags::Skybox))
        bg = cam->backgroundColor;
    out_->clear({byte(bg.r), byte(bg.g), byte(bg.b), 255});  // the screen itself is opaque
    if (cam) drawScene(w, *cam);
    drawCanvases(w);
}

void SceneDrawer::drawScene(engine::World& w, const Camera& cam) {
    std::vector<SceneDraw> draws;
    for (const engine::SpriteRenderer* r : w.findObjectsOfType<engine::SpriteRenderer>()) {
        if (!r->isActiveAndEnabled() || !drawable(r->sprite) || culled(cam, r->gameObject())) continue;
        const engine::Sprite& s = *r->sprite;
        const Vec2 size = s.sizeInUnits();
        const float left = -s.pivot.x * size.x, bottom = -s.pivot.y * size.y;
        const engine::Transform& t = r->transform();
        const float depth = cam.worldToViewportPoint(t.position()).z;
        if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
        const Vec3 p00 = cam.worldToScreenPoint(t.transformPoint({left, bottom, 0}));
        const Vec3 p10 = cam.worldToScreenPoint(t.transformPoint({left + size.x, bottom, 0}));
        const Vec3 p01 = cam.worldToScreenPoint(t.transformPoint({left, bottom + size.y, 0}));
        if (!cam.orthographic && (p00.z <= 0 || p10.z <= 0 || p01.z <= 0)) continue;
        const Vec2 o{p00.x, p00.y};
        draws.push_back(
            {DrawKind::Sprite, r, r->sortingOrder, depth, o, Vec2{p10.x, p10.y} - o, Vec2{p01.x, p01.y} - o});
    }
    for (const engine::TextMesh* m : w.findObjectsOfType<engine::TextMesh>()) {
        if (!m->isActiveAndEnabled() || m->text.empty() || culled(cam, m->gameObject())) continue;
        const float depth = cam.worldToViewportPoint(m->transform().position()).z;
        if (depth < cam.nearClipPlane || depth > cam.farClipPlane) continue;
        draws.push_back({DrawKind::Text, m, m->sortingOrder, depth, {}, {}, {}});
    }
    auto addElement = [&](const engine::Component* c, DrawKind kind) {
        if (!c->isActiveAndEnabled() || !inScene(c->gameObject()) || culled(cam, c->gameObject())) return;
        const float depth = cam.worldToViewportPoint(c->transform().position()).z;
        if (depth < cam.nearClipPlane || depth > cam.farClipPlane) return;
        draws.push_back({kind, c, 0, depth, {}, {}, {}, true});
    };
    for (const engine::UIImage* i : w.findObjectsOfType<engine::UIImage>()) addElement(i, DrawKind::WorldImage);
    for (const engine::UIText* t : w.findObjectsOfType<engine::UIText>())
        if (!t->text.empty()) addElement(t, DrawKind::WorldText);
    // Higher orders on top; within an order the farther (larger z before the camera) first.
    std::stable_sort(draws.begin(), draws.end(), [](const SceneDraw& a, const SceneDraw& b) {
        if (a.ui != b.ui) return b.ui;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.depth > b.depth;
    });

    const bool fullView = cam.rect.x <= 0 && cam.rect.y <= 0 && cam.rect.xMax() >= 1 && cam.rect.yMax() >= 1;
    if (!fullView) {
        const int x0 = static_cast<int>(std::lround(cam.rect.x * width_));
        const int y0 = static_cast<int>(std::lround(cam.rect.y * height_));
        const int x1 = static_cast<int>(std::lround(cam.rect.xMax() * width_));
        const int y1 = static_cast<int>(std::lround(cam.rect.yMax() * height_));
        const SDL_Rect clip{x0, height_ - y1, std::max(0, x1 - x0), std::max(0, y1 - y0)};
        out_->clip(&clip);
    }
    for (const SceneDraw& d : draws) {
        switch (d.kind) {
            case DrawKind::Sprite:
                drawSprite(*static_cast<const engine::SpriteRenderer*>(d.component), Quad{d.origin, d.ex, d.ey});
                break;
            case DrawKind::Text:
                drawTextMesh(*static_cast<const engine::TextMesh*>(d.component), cam);
                break;
            case DrawKind::WorldImage:
                drawWorldImage(*static_cast<const engine::UIImage*>(d.component), cam);
                break;
            case DrawKind::WorldText:
                drawWorldText(*static_cast<const engine::UIText*>(d.component), cam);
                break;
        }
    }
    if (!fullView) out_->clip(nullptr);
}

void SceneDrawer::drawSprite(const engine::SpriteRenderer& r, const Quad& q) {
    const engine::Sprite& s = *r.sprite;
    const ImageTexture* tex = entry(s.image);
    if (!tex) return;
    const SDL_Rect src = sourceRect(s);
    if (src.w <= 0 || src.h <= 0) return;
    drawQuad(tex->texture, tex->texture.get(), &src, q, r.flipX, r.flipY, r.color, false, tex->opaque);
}

void SceneDrawer::drawTextMesh(const engine::TextMesh& m, const Camera& cam) {
    if (!(m.characterSize > 0) || m.fontSize <= 0) return;
    const engine::Transform& t = m.transform();
    // Screen pixels per local unit (the object's scale and the camera's zoom in one number).
    const Vec3 a = cam.worldToScreenPoint(t.transformPoint({0, 0, 0}));
    const Vec3 b = cam.worldToScreenPoint(t.transformPoint({0, 1, 0}));
    const float perUnit = Vec2{b.x - a.x, b.y - a.y}.magnitude();
    const float emUnits = m.fontSize * m.characterSize;  // the em in local units
    const float wanted = emUnits * perUnit;              // and in screen pixels
    if (!(wanted >= 0.5f) || !std::isfinite(wanted)) return;
    const auto tt = text_.get(m.text, static_cast<int>(std::lround(wanted)), false, halign(m.anchor));
    if (!tt) return;
    // One texel per screen pixel unless the size had to be clamped.
    const float unitsPerTexel = emUnits / (tt->pixelSize >= TextRenderer::kMaxPixelSize ? tt->pixelSize : wanted);
    const float w = tt->width * unitsPerTexel, h = tt->height * unitsPerTexel;
    const float left = -0.5f * column(m.anchor) * w;
    const float bottom = -h + 0.5f * row(m.anchor) * h;
    const Vec3 p00 = cam.worldToScreenPoint(t.transformPoint({left, bottom, 0}));
    const Vec3 p10 = cam.worldToScreenPoint(t.transformPoint({left + w, bottom, 0}));
    const Vec3 p01 = cam.worldToScreenPoint(t.transformPoint({left, bottom + h, 0}));
    const Vec2 o{p00.x, p00.y};
    drawQuad(tt, tt->texture.get(), nullptr, Quad{o, Vec2{p10.x, p10.y} - o, Vec2{p01.x, p01.y} - o}, false, false, m.color,
             true);
}

SceneDrawer::Quad SceneDrawer::project(const engine::Transform& t, const Camera& cam, Rect local) {
    const Vec3 p00 = cam.worldToScreenPoint(t.transformPoint({local.x, local.y, 0}));
    const Vec3 p10 = cam.worldToScreenPoint(t.transformPoint({local.xMax(), local.y, 0}));
    const Vec3 p01 = cam.worldToScreenPoint(t.transformPoint({local.x, local.yMax(), 0}));
    const Vec2 o{p00.x, p00.y};
    return {o, Vec2{p10.x, p10.y} - o, Vec2{p01.x, p01.y} - o};
}

void SceneDrawer::drawWorldImage(const engine::UIImage& ui, const Camera& cam) {
    Rect r = localRect(ui.gameObject(), true);
    if (!(r.width > 0) || !(r.height > 0) || byte(ui.color.a) == 0) return;
    if (!drawable(ui.sprite)) {
        // A plain rectangle, turned with its object: two triangles.
        const Quad q = project(ui.transform(), cam, r);
        const SDL_Color c{byte(ui.color.r), byte(ui.color.g), byte(ui.color.b), byte(ui.color.a)};
        const Vec2 corners[4] = {q.origin, q.origin + q.ex, q.origin + q.ex + q.ey, q.origin + q.ey};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = {{corners[i].x, height_ - corners[i].y}, c, {0, 0}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        out_->geometry(v, 4, order, 6);  // untextured geometry blends by its colours' alpha
        return;
    }
    const engine::Sprite& s = *ui.sprite;
    if (ui.preserveAspect) r = fitted(r, s);
    const ImageTexture* tex = entry(s.image);
    if (!tex) return;
    const SDL_Rect src = sourceRect(s);
    if (src.w <= 0 || src.h <= 0) return;
    drawQuad(tex->texture, tex->texture.get(), &src, project(ui.transform(), cam, r), false, false, ui.color, false,
             tex->opaque);
}

void SceneDrawer::drawWorldText(const engine::UIText& t, const Camera& cam) {
    if (t.fontSize <= 0) return;
    const engine::Transform& tr = t.transform();
    // Screen pixels per local unit (the object's scale and the camera's zoom in one number).
    const Vec3 a = cam.worldToScreenPoint(tr.transformPoint({0, 0, 0}));
    const Vec3 b = cam.worldToScreenPoint(tr.transformPoint({0, 1, 0}));
    const float perUnit = Vec2{b.x - a.x, b.y - a.y}.magnitude();
    const float emUnits = t.fontSize * kWorldUnitsPerPixel;
    const float wanted = emUnits * perUnit;
    if (!(wanted >= 0.5f) || !std::isfinite(wanted)) return;
    const auto tt = text_.get(t.text, static_cast<int>(std::lround(wanted)), t.bold, halign(t.alignment));
    if (!tt) return;
    const float unitsPerTexel = emUnits / (tt->pixelSize >= TextRenderer::kMaxPixelSize ? tt->pixelSize : wanted);
    const float w = tt->width * unitsPerTexel, h = tt->height * unitsPerTexel;
    const Rect r = localRect(t.gameObject(), false);
    const int col = column(t.alignment), rw = row(t.alignment);
    const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.xMax() - w;
    const float y = rw == 0 ? r.yMax() - h : rw == 1 ? r.y + (r.height - h) * 0.5f : r.y;
    drawQuad(tt, tt->texture.get(), nullptr, project(tr, cam, {x, y, w, h}), false, false, t.color, true);
}

void SceneDrawer::drawQuad(std::shared_ptr<const void> keep, SDL_Texture* tex, const SDL_Rect* src, const Quad& q,
                           bool flipX, bool flipY, Color tint, bool snap, bool opaque) {
    const float w = q.ex.magnitude(), h = q.ey.magnitude();
    if (!(w > 1e-3f) || !(h > 1e-3f) || !std::isfinite(w) || !std::isfinite(h)) return;
    const Uint8 alpha = byte(tint.a);
    if (alpha == 0) return;
    // The quad's x edge, counter-clockwise in the engine's y-up screen; SDL turns clockwise in its
    // y-down one, so the angle changes sign. A mirrored quad (negative determinant) is the
    // turned texture flipped top to bottom.
    const float angle = std::atan2(q.ex.y, q.ex.x);
    const bool mirrored = q.ex.x * q.ey.y - q.ex.y * q.ey.x < 0;
    const Vec2 centre = q.origin + q.ex * 0.5f + q.ey * 0.5f;
    SDL_FRect dst{centre.x - w * 0.5f, (height_ - centre.y) - h * 0.5f, w, h};
    const bool upright = std::abs(angle) < 1e-4f;
    if (snap && upright) {
        dst.x = std::round(dst.x);
        dst.y = std::round(dst.y);
        dst.w = std::round(dst.w);
        dst.h = std::round(dst.h);
    }
    int flip = SDL_FLIP_NONE;
    if (flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY != mirrored) flip |= SDL_FLIP_VERTICAL;
    // Blending an opaque picture changes nothing but costs the software renderer a pass per
    // pixel; turned or flipped copies keep it (their corners outside the picture must stay clear).
    const bool plain = opaque && alpha == 255 && upright && flip == SDL_FLIP_NONE;
    out_->copy(std::move(keep), tex, src, dst, upright ? 0.0 : -angle * engine::kRad2Deg,
               static_cast<SDL_RendererFlip>(flip), {byte(tint.r), byte(tint.g), byte(tint.b), alpha},
               plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
}

void SceneDrawer::drawCanvases(engine::World& w) {
    std::vector<const engine::Canvas*> roots;
    for (const engine::Canvas* c : w.findObjectsOfType<engine::Canvas>())
        if (c->isActiveAndEnabled() && !underCanvas(c->gameObject())) roots.push_back(c);
    std::stable_sort(roots.begin(), roots.end(), [](const engine::Canvas* a, const engine::Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    for (const engine::Canvas* c : roots) drawTree(c->gameObject());
}

// An object's elements in the order of its components, then its children: later siblings and
// children draw on top.
void SceneDrawer::drawTree(const Object& o) {
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components()) {
        if (!c->isActiveAndEnabled()) continue;
        if (const auto* img = dynamic_cast<const engine::UIImage*>(c.get())) {
            const Rect r = elementRect(o);
            if (r.width > 0 && r.height > 0) drawImage(*img, r);
        } else if (const auto* txt = dynamic_cast<const engine::UIText*>(c.get())) {
            drawText(*txt, elementRect(o));
        }
    }
    for (const Object* ch : o.transform().childObjects()) drawTree(*ch);
}

void SceneDrawer::drawImage(const engine::UIImage& ui, Rect r) {
    const Uint8 alpha = byte(ui.color.a);
    if (alpha == 0) return;
    if (!drawable(ui.sprite)) {
        out_->fill({r.x, height_ - r.yMax(), r.width, r.height},
                   {byte(ui.color.r), byte(ui.color.g), byte(ui.color.b), alpha});
        return;
    }
    const engine::Sprite& s = *ui.sprite;
    if (ui.preserveAspect) r = fitted(r, s);
    const ImageTexture* tex = entry(s.image);
    if (!tex) return;
    const SDL_Rect src = sourceRect(s);
    if (src.w <= 0 || src.h <= 0) return;
    drawQuad(tex->texture, tex->texture.get(), &src, Quad{{r.x, r.y}, {r.width, 0}, {0, r.height}}, false, false,
             ui.color, false, tex->opaque);
}

void SceneDrawer::drawText(const engine::UIText& t, Rect r) {
    if (t.text.empty() || t.fontSize <= 0) return;
    const TextScale k = textScale(t.gameObject());
    if (!(k.x > 0) || !(k.y > 0)) return;
    // The exact pixel size the canvas shows the text at, so glyphs are never resampled at rest.
    const float wanted = t.fontSize * k.canvas;
    if (!(wanted >= 0.5f) || !std::isfinite(wanted)) return;
    const auto tt = text_.get(t.text, static_cast<int>(std::lround(wanted)), t.bold, halign(t.alignment));
    if (!tt) return;
    const float over = tt->pixelSize >= TextRenderer::kMaxPixelSize ? wanted / tt->pixelSize : 1.0f;
    const float w = tt->width * over * k.x, h = tt->height * over * k.y;
    const int col = column(t.alignment), rw = row(t.alignment);
    const float x = col == 0 ? r.x : col == 1 ? r.x + (r.width - w) * 0.5f : r.xMax() - w;
    const float y = rw == 0 ? r.yMax() - h : rw == 1 ? r.y + (r.height - h) * 0.5f : r.y;  // bottom edge
    drawQuad(tt, tt->texture.get(), nullptr, Quad{{x, y}, {w, 0}, {0, h}}, false, false, t.color, true);
}

}  // namespace sdl
