#include "platform/sdl/SdlDrawList.h"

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

void DrawList::fill(const SDL_FRect& r, SDL_Color c) {
    Command cmd;
    cmd.op = Op::Fill;
    cmd.dst = {r.x, r.y, r.w, r.h};
    cmd.colour = {c.r, c.g, c.b, c.a};
    commands_.push_back(cmd);
}

void DrawList::geometry(const SDL_Vertex* vertices, int count, const int* indices, int indexCount) {
    if (count <= 0 || indexCount <= 0) return;
    Command cmd;
    cmd.op = Op::Geometry;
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

void DrawList::replay(SDL_Renderer* renderer) const {
    for (const Command& c : commands_) {
        switch (c.op) {
            case Op::Clear:
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer, c.colour[0], c.colour[1], c.colour[2], 255);
                SDL_RenderClear(renderer);
                break;
            case Op::Clip: {
                const SDL_Rect r{c.rect[0], c.rect[1], c.rect[2], c.rect[3]};
                SDL_RenderSetClipRect(renderer, &r);
                break;
            }
            case Op::NoClip:
                SDL_RenderSetClipRect(renderer, nullptr);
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
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer, c.colour[0], c.colour[1], c.colour[2], c.colour[3]);
                SDL_RenderFillRectF(renderer, &r);
                break;
            }
            case Op::Geometry:
                SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
                SDL_RenderGeometry(renderer, nullptr, vertices_.data() + c.rect[0], c.rect[1],
                                   indices_.data() + c.rect[2], c.rect[3]);
                break;
        }
    }
}

}  // namespace sdl
