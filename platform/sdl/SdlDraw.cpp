#include "platform/sdl/SdlDraw.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/log.h"
#include "engine/render/ImageScale.h"
#include "engine/render/TextRaster.h"
#include "platform/sdl/SdlBlit.h"

namespace sdl {

namespace {

SDL_Color sdlColour(engine::Rgba8 c) {
    return {c.r, c.g, c.b, c.a};
}

std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

constexpr std::size_t kSmall = 256u * 256u * 4u;  // bytes of a texture cheap to make at once

}  // namespace

Painter::Painter(SDL_Renderer* renderer, TextRenderer& text) : renderer_(renderer), text_(text) {
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void Painter::clearTextures() {
    whole_.clear();
    scaled_.clear();
    dropped_.clear();
    text_.clearTextures();
}

Painter::Texture Painter::upload(const engine::Image& pixels, bool opaqueCheck) {
    Texture out;
    // ARGB8888 is the window's and the frame texture's format: copies need no conversion.
    // Streaming textures of the software renderer are surfaces like the static ones, with their
    // pixels open to the draw lists; elsewhere they would hold a second copy.
    SDL_Texture* made = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                          pixels.width, pixels.height);
    if (!made) {
        engine::Log::warn("runestack: a " + std::to_string(pixels.width) + "x" + std::to_string(pixels.height) +
                          " picture cannot be drawn (SDL: " + sdlError() + ")");
        return out;
    }
    out.texture.reset(made, TextureDeleter{});
    std::vector<Uint32> argb(pixels.rgba.size() / 4);
    bool opaque = true;
    for (std::size_t i = 0; i < argb.size(); ++i) {
        const std::uint8_t* p = &pixels.rgba[i * 4];
        argb[i] = blit::argb(p);
        opaque = opaque && p[3] == 255;
    }
    SDL_UpdateTexture(made, nullptr, argb.data(), pixels.width * 4);
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(made, SDL_ScaleModeLinear);
    out.opaque = opaqueCheck && opaque;
    return out;
}

const Painter::Texture* Painter::whole(const std::shared_ptr<const engine::Image>& image) {
    const Key key{image.get(), {0, 0, image->width, image->height}, image->width, image->height};
    if (Texture* hit = whole_.find(key, image)) {
        hit->drawn = frame_;
        return hit->texture ? hit : nullptr;
    }
    // Kept even when empty, so that a failure is logged once (while it is drawn).
    Texture& kept = whole_.put(key, image, upload(*image, true), image->rgba.size());
    kept.drawn = frame_;
    return kept.texture ? &kept : nullptr;
}

const Painter::Texture* Painter::scaled(const std::shared_ptr<const engine::Image>& image, const Key& key) {
    const std::size_t bytes = static_cast<std::size_t>(key.w) * key.h * 4;
    if (Texture* hit = scaled_.find(key, image)) {
        usedThisFrame_ += bytes;
        hit->drawn = frame_;
        return hit->texture || hit->tiled ? hit : nullptr;
    }
    seen_.insert(key);
    // Drawn at this size for the first time, or more than the bound holds beside what this frame
    // already uses (making it would push out a texture the frame needs): stretched by the renderer.
    // Small ones are cheap to make at once, so an icon looks the same in every frame it is shown;
    // so is a size that was kept before and went only because it was not drawn for a while.
    if (bytes > kSmall && !seenBefore_.count(key) && !dropped_.count(key)) return nullptr;
    if (usedThisFrame_ + bytes > scaled_.capacity()) return nullptr;
    usedThisFrame_ += bytes;
    dropped_.erase(key);
    if (software_ && bytes > kTiledBytes) {
        // Tiles are made as replays draw them; only whether every pixel is opaque is found now.
        Texture tiled;
        tiled.opaque = TiledPicture::opaqueResult(*image, key.region, key.w, key.h);
        tiled.tiled =
            std::make_shared<TiledPicture>(image, key.region, key.w, key.h, key.flipX, key.flipY, tiled.opaque, clock_);
        Texture& kept = scaled_.put(key, image, std::move(tiled), bytes);
        kept.drawn = frame_;
        return &kept;
    }
    const engine::Image pixels = engine::resampleRegion(*image, key.region, key.w, key.h, key.flipX, key.flipY, false);
    if (pixels.empty()) return nullptr;
    Texture& kept = scaled_.put(key, image, upload(pixels, true), bytes);
    kept.drawn = frame_;
    return kept.texture ? &kept : nullptr;
}

void Painter::paint(const engine::DrawList& list, int width, int height, SDL_Surface* pixels) {
    DrawList out;
    record(list, width, height, out);
    out.replay(renderer_, nullptr, pixels);
}

void Painter::startFrame() {
    ++frame_;
    whole_.sweep();
    scaled_.sweep();
    // What no frame drew for a while goes. A large kept size is remembered, to be made again at
    // once when it comes back (bounded: an animated size leaves a trail of sizes drawn once).
    whole_.eraseIf([&](const Key&, const Texture& t) { return t.drawn + kWholeFrames < frame_; });
    constexpr std::size_t kRemembered = 4096;
    if (dropped_.size() > kRemembered) dropped_.clear();
    scaled_.eraseIf([&](const Key& key, const Texture& t) {
        if (t.drawn + kKeptFrames >= frame_) return false;
        if (static_cast<std::size_t>(key.w) * key.h * 4 > kSmall) dropped_.insert(key);
        return true;
    });
    dropTiles();
    text_.startFrame();
    seenBefore_ = std::move(seen_);
    seen_.clear();
    usedThisFrame_ = 0;
}

void Painter::dropTiles() {
    clock_->frame = frame_;
    std::vector<TiledPicture*> pictures;
    scaled_.forEach([&](const Key&, const Texture& t) {
        if (t.tiled) pictures.push_back(t.tiled.get());
    });
    if (frame_ > kTileFrames)
        for (TiledPicture* p : pictures) p->dropDrawnBefore(frame_ - kTileFrames);
    // Past the bound, the tiles drawn longest ago go (those of pictures only old lists still
    // hold went with their pictures).
    while (clock_->bytes > tileBytesLimit_) {
        TiledPicture* oldest = nullptr;
        for (TiledPicture* p : pictures)
            if (p->bytes() > 0 && (!oldest || p->oldestStamp() < oldest->oldestStamp())) oldest = p;
        if (!oldest) break;
        oldest->dropDrawnBefore(oldest->oldestStamp() + 1);
    }
}

std::size_t Painter::tileCount() const {
    std::size_t n = 0;
    scaled_.forEach([&](const Key&, const Texture& t) {
        if (t.tiled) n += t.tiled->tileCount();
    });
    return n;
}

void Painter::record(const engine::DrawList& list, int width, int height, DrawList& out) {
    startFrame();
    commands(list, width, height, out);
}

void Painter::recordOverlay(const engine::DrawList& list, int width, int height, DrawList& out) {
    commands(list, width, height, out);
}

void Painter::commands(const engine::DrawList& list, int width, int height, DrawList& out) {
    out.reset();
    width_ = width;
    height_ = height;
    bool clipped = false;
    for (const engine::DrawCommand& c : list.commands()) {
        if (c.clipped) {
            const SDL_Rect r{c.clip.x, c.clip.y, c.clip.w, c.clip.h};
            out.clip(&r);
            clipped = true;
        } else if (clipped) {
            out.clip(nullptr);
            clipped = false;
        }
        switch (c.kind) {
            case engine::DrawCommand::Kind::Clear:
                if (c.clipped)
                    out.fill({static_cast<float>(c.clip.x), static_cast<float>(c.clip.y), static_cast<float>(c.clip.w),
                              static_cast<float>(c.clip.h)},
                             sdlColour(c.colour), SDL_BLENDMODE_NONE);
                else
                    out.clear(sdlColour(c.colour));
                break;
            case engine::DrawCommand::Kind::Triangles:
                triangles(list, c, out);
                break;
            case engine::DrawCommand::Kind::Text:
                text(list, c, out);
                break;
        }
    }
    if (clipped) out.clip(nullptr);
}

bool Painter::outside(const engine::DrawCommand& c, float x0, float y0, float x1, float y1) const {
    // A pixel of margin for the filtering at the edges.
    if (x1 < -1 || y1 < -1 || x0 > static_cast<float>(width_) + 1 || y0 > static_cast<float>(height_) + 1) return true;
    return c.clipped &&
           (x1 < static_cast<float>(c.clip.x) - 1 || y1 < static_cast<float>(c.clip.y) - 1 ||
            x0 > static_cast<float>(c.clip.x + c.clip.w) + 1 || y0 > static_cast<float>(c.clip.y + c.clip.h) + 1);
}

bool Painter::uprightQuad(const engine::DrawList& list, const engine::DrawCommand& c, std::uint32_t at, DrawList& out) {
    const std::optional<engine::UprightQuad> q = engine::uprightQuadAt(list, c, at);
    if (!q) return false;
    const auto& [xl, xr, yt, yb, ul, ur, vt, vb, colour] = *q;
    if (!std::isfinite(xl + xr + yt + yb)) return true;  // nothing to draw
    // The pixels whose centres lie inside, as the software painter takes them.
    const int px0 = static_cast<int>(std::ceil(xl - 0.5f)), px1 = static_cast<int>(std::ceil(xr - 0.5f));
    const int py0 = static_cast<int>(std::ceil(yt - 0.5f)), py1 = static_cast<int>(std::ceil(yb - 0.5f));
    const int w = px1 - px0, h = py1 - py0;
    if (w <= 0 || h <= 0) return true;
    // Off the picture (a page slid away, a block above the board): no texture is made for it.
    if (outside(c, static_cast<float>(px0), static_cast<float>(py0), static_cast<float>(px1), static_cast<float>(py1)))
        return true;
    const SDL_Color tint = sdlColour(colour);
    flush(out);  // the triangles before it draw first
    if (!c.texture) {
        out.fill({static_cast<float>(px0), static_cast<float>(py0), static_cast<float>(w), static_cast<float>(h)}, tint,
                 c.blend == engine::BlendMode::None ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        return true;
    }
    const engine::Image& img = *c.texture;
    const int rx0 = static_cast<int>(std::lround(std::min(ul, ur) * img.width));
    const int rx1 = static_cast<int>(std::lround(std::max(ul, ur) * img.width));
    const int ry0 = static_cast<int>(std::lround(std::min(vt, vb) * img.height));
    const int ry1 = static_cast<int>(std::lround(std::max(vt, vb) * img.height));
    if (rx1 <= rx0 || ry1 <= ry0) return true;
    const Key key{&img, {rx0, ry0, rx1 - rx0, ry1 - ry0}, w, h, ul > ur, vt > vb};
    const SDL_FRect dst{static_cast<float>(px0), static_cast<float>(py0), static_cast<float>(w), static_cast<float>(h)};
    if (const Texture* t = scaled(c.texture, key)) {
        if (t->tiled) {
            out.copyTiled(t->tiled, px0, py0, tint,
                          t->opaque && tint.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            return true;
        }
        const bool plain = t->opaque && tint.a == 255;
        out.copy(t->texture, t->texture.get(), nullptr, dst, 0.0, SDL_FLIP_NONE, tint,
                 plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        return true;
    }
    const Texture* t = whole(c.texture);
    if (!t) return true;
    const SDL_Rect src{rx0, ry0, rx1 - rx0, ry1 - ry0};
    int flip = SDL_FLIP_NONE;
    if (key.flipX) flip |= SDL_FLIP_HORIZONTAL;
    if (key.flipY) flip |= SDL_FLIP_VERTICAL;
    const bool plain = t->opaque && tint.a == 255 && flip == SDL_FLIP_NONE;
    out.copy(t->texture, t->texture.get(), &src, dst, 0.0, static_cast<SDL_RendererFlip>(flip), tint,
             plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return true;
}

void Painter::flush(DrawList& out) {
    if (!order_.empty())
        out.geometry(batch_.data(), static_cast<int>(batch_.size()), order_.data(), static_cast<int>(order_.size()),
                     batchTexture_ ? batchTexture_->texture : nullptr,
                     batchTexture_ ? batchTexture_->texture.get() : nullptr);
    batch_.clear();
    order_.clear();
}

void Painter::triangles(const engine::DrawList& list, const engine::DrawCommand& c, DrawList& out) {
    if (c.texture && c.texture->empty()) return;
    // The whole picture is uploaded only when a triangle draws from it (upright quads are mostly
    // copies of textures kept at their size).
    bool resolved = !c.texture;
    batchTexture_ = nullptr;
    const auto& ix = list.indices();
    const auto& vs = list.vertices();
    // Upright quads are copies; the triangles between them go in one geometry call.
    for (std::uint32_t at = c.first; at + 2 < c.first + c.count;) {
        if (uprightQuad(list, c, at, out)) {
            at += 6;
            continue;
        }
        const engine::Vec2 p0 = vs[ix[at]].position, p1 = vs[ix[at + 1]].position, p2 = vs[ix[at + 2]].position;
        if (outside(c, std::min({p0.x, p1.x, p2.x}), std::min({p0.y, p1.y, p2.y}), std::max({p0.x, p1.x, p2.x}),
                    std::max({p0.y, p1.y, p2.y}))) {
            at += 3;
            continue;
        }
        if (!resolved) {
            resolved = true;
            batchTexture_ = whole(c.texture);
        }
        if (c.texture && !batchTexture_) {  // it cannot be drawn (logged once)
            at += 3;
            continue;
        }
        for (int k = 0; k < 3; ++k) {
            const engine::DrawVertex& v = vs[ix[at + k]];
            order_.push_back(static_cast<int>(batch_.size()));
            batch_.push_back({{v.position.x, v.position.y}, sdlColour(v.colour), {v.uv.x, v.uv.y}});
        }
        at += 3;
    }
    flush(out);
}

void Painter::text(const engine::DrawList& list, const engine::DrawCommand& c, DrawList& out) {
    const engine::TextRun& run = list.texts()[c.first];
    if (!(run.pixelSize >= 0.5f) || !std::isfinite(run.pixelSize)) return;
    const HAlign align = run.column == 0 ? HAlign::Left : run.column == 2 ? HAlign::Right : HAlign::Center;
    const float em = std::min(run.pixelSize, static_cast<float>(TextRenderer::kMaxPixelSize));
    // The colour goes into the text's texture; only a fade is left to the draw.
    const SDL_Color colour = sdlColour(c.colour);
    const auto tt = text_.get(run.text, static_cast<int>(std::lround(em)), run.bold, align, colour);
    if (!tt) return;
    const engine::TextPlacement place = engine::placeText(run, tt->width, tt->height, tt->pixelSize);
    const SDL_Color tint{255, 255, 255, colour.a};
    const engine::Vec2* p = place.corners;
    if (place.upright) {
        const SDL_FRect dst{p[0].x, p[0].y, p[2].x - p[0].x, p[2].y - p[0].y};
        out.copy(tt, tt->texture.get(), nullptr, dst, 0.0, SDL_FLIP_NONE, tint, SDL_BLENDMODE_BLEND);
        return;
    }
    const SDL_FPoint uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = {{p[i].x, p[i].y}, tint, uv[i]};
    const int order[6] = {0, 1, 2, 0, 2, 3};
    out.geometry(v, 4, order, 6, tt, tt->texture.get());
}

}  // namespace sdl
