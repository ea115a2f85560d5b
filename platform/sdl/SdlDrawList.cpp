#include "platform/sdl/SdlDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sdl {

void DrawList::clear(SDL_Color c) {
    Command cmd;
    cmd.op = Op::Clear;
    cmd.colour = {c.r, c.g, c.b, 255};
    commands_.push_back(cmd);
}

void DrawList::clip(const SDL_Rect* r) {
    Command cmd;
    cmd.op = r ? Op::Clip : Op::NoClip;
    if (r) cmd.rect = {r->x, r->y, r->w, r->h};
    commands_.push_back(cmd);
}

void DrawList::copy(std::shared_ptr<const void> keep, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst,
                    double angle, SDL_RendererFlip flip, SDL_Color tint, SDL_BlendMode blend) {
    if (!tex) return;
    Command cmd;
    cmd.op = Op::Copy;
    cmd.texture = tex;
    cmd.hasSrc = src != nullptr;
    if (src) cmd.rect = {src->x, src->y, src->w, src->h};
    cmd.dst = {dst.x, dst.y, dst.w, dst.h};
    cmd.angle = angle;
    cmd.flip = static_cast<std::uint8_t>(flip);
    cmd.colour = {tint.r, tint.g, tint.b, tint.a};
    cmd.blend = static_cast<std::uint8_t>(blend);
    commands_.push_back(cmd);
    if (keep) keep_.push_back(std::move(keep));
}

void DrawList::fill(const SDL_FRect& r, SDL_Color c, SDL_BlendMode blend) {
    Command cmd;
    cmd.op = Op::Fill;
    cmd.blend = static_cast<std::uint8_t>(blend);
    cmd.dst = {r.x, r.y, r.w, r.h};
    cmd.colour = {c.r, c.g, c.b, c.a};
    commands_.push_back(cmd);
}

void DrawList::geometry(const SDL_Vertex* vertices, int count, const int* indices, int indexCount,
                        std::shared_ptr<const void> keep, SDL_Texture* texture) {
    if (count <= 0 || indexCount <= 0) return;
    Command cmd;
    cmd.op = Op::Geometry;
    cmd.texture = texture;
    if (keep) keep_.push_back(std::move(keep));
    cmd.rect = {static_cast<int>(vertices_.size()), count, static_cast<int>(indices_.size()), indexCount};
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    indices_.insert(indices_.end(), indices, indices + indexCount);
    commands_.push_back(cmd);
}

void DrawList::reset() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    keep_.clear();
}

bool DrawList::operator==(const DrawList& o) const {
    // SDL_Vertex is floats and bytes without padding: the same bytes draw the same triangles.
    static_assert(sizeof(SDL_Vertex) == 5 * 4);
    return commands_ == o.commands_ && indices_ == o.indices_ && vertices_.size() == o.vertices_.size() &&
           (vertices_.empty() ||
            std::memcmp(vertices_.data(), o.vertices_.data(), vertices_.size() * sizeof(SDL_Vertex)) == 0);
}

void DrawList::replay(SDL_Renderer* renderer, const SDL_Rect* limit) const {
    if (limit && (limit->w <= 0 || limit->h <= 0)) return;
    if (limit) SDL_RenderSetClipRect(renderer, limit);
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Clear:
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, c.colour[0], c.colour[1], c.colour[2], 255);
                if (limit) {
                    SDL_RenderFillRect(renderer, limit);  // a clear ignores the clip
                } else {
                    SDL_RenderClear(renderer);
                }
                break;
            case Op::Clip: {
                SDL_Rect r{c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
                if (limit && !SDL_IntersectRect(&r, limit, &r)) r = {limit->x, limit->y, 0, 0};
                SDL_RenderSetClipRect(renderer, &r);
                break;
            }
            case Op::NoClip:
                SDL_RenderSetClipRect(renderer, limit);
                break;
            case Op::Copy: {
                const SDL_Rect src{c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
                const SDL_FRect dst{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
                SDL_SetTextureBlendMode(c.texture, static_cast<SDL_BlendMode>(c.blend));
                SDL_SetTextureColorMod(c.texture, c.colour[0], c.colour[1], c.colour[2]);
                SDL_SetTextureAlphaMod(c.texture, c.colour[3]);
                SDL_RenderCopyExF(renderer, c.texture, c.hasSrc ? &src : nullptr, &dst, c.angle, nullptr,
                                  static_cast<SDL_RendererFlip>(c.flip));
                break;
            }
            case Op::Fill: {
                const SDL_FRect r{c.dst[0], c.dst[1], c.dst[2], c.dst[3]};
                SDL_SetRenderDrawBlendMode(renderer, static_cast<SDL_BlendMode>(c.blend));
                SDL_SetRenderDrawColor(renderer, c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
                SDL_RenderFillRectF(renderer, &r);
                break;
            }
            case Op::Geometry:
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                if (c.texture) {
                    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                }
                SDL_RenderGeometry(renderer, c.texture, vertices_.data() + c.rect[0], c.rect[1],
                                   indices_.data() + c.rect[2], c.rect[3]);
                break;
        }
    }
    if (limit) SDL_RenderSetClipRect(renderer, nullptr);
}

bool DrawList::sameCall(const Command& a, const DrawList& other, const Command& b) const {
    if (!(a == b)) {
        // Geometry names its vertices by place in the list: compare what they hold instead.
        if (a.op != Op::Geometry || b.op != Op::Geometry || a.texture != b.texture || a.rect[1] != b.rect[1] ||
            a.rect[3] != b.rect[3])
            return false;
    }
    if (a.op != Op::Geometry) return true;
    const int n = a.rect[1], k = a.rect[3];
    if (std::memcmp(vertices_.data() + a.rect[0], other.vertices_.data() + b.rect[0], n * sizeof(SDL_Vertex)) != 0)
        return false;
    for (int i = 0; i < k; ++i)
        if (indices_[a.rect[2] + i] - a.rect[0] != other.indices_[b.rect[2] + i] - b.rect[0]) return false;
    return true;
}

SDL_Rect DrawList::bounds(const Command& c, int w, int h) const {
    float x0 = 0, y0 = 0, x1 = static_cast<float>(w), y1 = static_cast<float>(h);
    switch (c.op) {
        case Op::Clear:
        case Op::Clip:
        case Op::NoClip:
            break;
        case Op::Copy:
        case Op::Fill: {
            float cx = c.dst[0] + c.dst[2] * 0.5f, cy = c.dst[1] + c.dst[3] * 0.5f;
            float rx = std::abs(c.dst[2]) * 0.5f, ry = std::abs(c.dst[3]) * 0.5f;
            if (c.op == Op::Copy && c.angle != 0) rx = ry = std::sqrt(rx * rx + ry * ry);  // turned about its centre
            x0 = cx - rx;
            x1 = cx + rx;
            y0 = cy - ry;
            y1 = cy + ry;
            break;
        }
        case Op::Geometry: {
            x0 = y0 = 1e30f;
            x1 = y1 = -1e30f;
            for (int i = 0; i < c.rect[1]; ++i) {
                const SDL_FPoint p = vertices_[c.rect[0] + i].position;
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            break;
        }
    }
    // Whole pixels, one more on each side for the filtering at the edges.
    const int ix0 = std::max(0, static_cast<int>(std::floor(x0)) - 1);
    const int iy0 = std::max(0, static_cast<int>(std::floor(y0)) - 1);
    const int ix1 = std::min(w, static_cast<int>(std::ceil(x1)) + 1);
    const int iy1 = std::min(h, static_cast<int>(std::ceil(y1)) + 1);
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

std::optional<SDL_Rect> DrawList::changedArea(const DrawList& previous, int w, int h) const {
    if (commands_.size() != previous.commands_.size()) return std::nullopt;
    SDL_Rect area{0, 0, 0, 0};
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        const Command& a = commands_[i];
        const Command& b = previous.commands_[i];
        if (a.op != b.op) return std::nullopt;
        if (sameCall(a, previous, b)) continue;
        if (a.op == Op::Clear || a.op == Op::Clip || a.op == Op::NoClip) return std::nullopt;
        for (const SDL_Rect r : {bounds(a, w, h), previous.bounds(b, w, h)}) {
            if (r.w <= 0 || r.h <= 0) continue;
            if (area.w <= 0 || area.h <= 0)
                area = r;
            else
                SDL_UnionRect(&area, &r, &area);
        }
    }
    return area;
}

}  // namespace sdl
