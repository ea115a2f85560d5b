/*
 * Records a frame's renderer calls as commands that can be compared, paints them later whole or
 * within one rectangle, and works out which parts of the target differ from an earlier list. The
 * recording methods go through add, which stamps a command with the clip in force, a box it can't
 * draw outside, and a digest of its contents. replay uses the boxes and clips to skip what is
 * hidden or out of range and hands the rest to draw, which tries blendInto on the target's own
 * pixels before it calls SDL. changedAreas pairs two lists by sameCall and gathers the boxes of
 * the unpaired calls. Commands hold raw texture and picture pointers, so the owners passed as
 * `keep` stay in keep_ until reset.
 */
#include "platform/sdl/SdlDrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sdl/SdlBlit.h"
#include "platform/sdl/SdlTiles.h"

namespace sdl {

namespace {

// A box runs from -kHuge with a size of 2 * kHuge, which is 1 << 30, so neither the size nor x + w
// overflows an int.
constexpr int kHuge = 1 << 29;  // a clear's reach, before the target cuts it

bool nonEmpty(const SDL_Rect& r) {
    return r.w > 0 && r.h > 0;
}

long long area(const SDL_Rect& r) {
    return static_cast<long long>(r.w) * r.h;
}

// An empty rectangle would still stretch the result to its corner, so callers pass rectangles that
// hold pixels.
SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// Without a common part the width or height is 0, never negative; x and y may then lie outside
// both, so test the result with nonEmpty before using its position.
SDL_Rect cut(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return nonEmpty(cut(a, b));
}

// Whole pixels around [x0, x1) x [y0, y1), one more on each side for the filtering at the edges.
SDL_Rect around(float x0, float y0, float x1, float y1) {
    // This must come before the casts below, since turning a NaN into an int is undefined. Such a
    // call counts as reaching everywhere, which costs drawing but misses no pixel.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return {-kHuge, -kHuge, 2 * kHuge, 2 * kHuge};
    // The edges 2.3 and 5.1 become 1 and 7, so x is 1 and the width 6. The clamp to 1e9 keeps the
    // cast in range, and the difference of two edges, at most 2e9, still fits an int.
    const auto lo = [](float v) { return static_cast<int>(std::clamp(std::floor(v) - 1.0f, -1e9f, 1e9f)); };
    const auto hi = [](float v) { return static_cast<int>(std::clamp(std::ceil(v) + 1.0f, -1e9f, 1e9f)); };
    const int ix0 = lo(x0), iy0 = lo(y0), ix1 = hi(x1), iy1 = hi(y1);
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

// The renderers round a fractional edge differently (SDL's software one cuts it off): a fractional
// rectangle is only sure to cover the pixels a whole pixel inside it.
bool rectCovers(const std::array<float, 4>& d, const SDL_Rect& r) {
    // A negative width or height puts the far edge first, hence the min and max. One fractional
    // edge sets the margin for all four sides: a span of 0.5 to 10.5 is sure to cover only pixels
    // 2 up to 9.
    const float x0 = std::min(d[0], d[0] + d[2]), x1 = std::max(d[0], d[0] + d[2]);
    const float y0 = std::min(d[1], d[1] + d[3]), y1 = std::max(d[1], d[1] + d[3]);
    const bool whole = x0 == std::floor(x0) && x1 == std::floor(x1) && y0 == std::floor(y0) && y1 == std::floor(y1);
    const float m = whole ? 0.0f : 1.0f;
    return x0 <= static_cast<float>(r.x) - m && y0 <= static_cast<float>(r.y) - m &&
           x1 >= static_cast<float>(r.x + r.w) + m && y1 >= static_cast<float>(r.y + r.h) + m;
}

// FNV-1a over bytes.
std::uint64_t mix(std::uint64_t h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// Hashes the bytes in memory, so T must have no padding, whose bytes could differ between equal
// values. Values that compare equal but differ in bytes, such as 0.0 and -0.0, give different
// digests; the call then counts as changed and is merely drawn again.
template <class T>
std::uint64_t mixValue(std::uint64_t h, const T& v) {
    return mix(h, &v, sizeof v);
}

// Adds `r` to disjoint rectangles, merging it with those it overlaps or lies close to (a few
// thousand pixels drawn twice cost less than another pass over the list).
void addArea(std::vector<SDL_Rect>& areas, SDL_Rect r) {
    // Two 10 x 10 squares at x 0 and 100 unite to 1100 pixels, under 200 + 4096, and merge. Two
    // 100 x 100 squares at x 0 and 200 unite to 30000, over 20000 + 4096, and stay apart.
    constexpr long long kSlack = 4096;
    // A merged rectangle has grown and may now touch one already passed over, so the scan starts
    // again from the front. Each merge removes an entry, so it ends, and what is left is disjoint.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t k = 0; k < areas.size(); ++k) {
            const SDL_Rect u = unite(areas[k], r);
            if (overlap(areas[k], r) || area(u) <= area(areas[k]) + area(r) + kSlack) {
                r = u;
                areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(k));
                merged = true;
                break;
            }
        }
    }
    areas.push_back(r);
}

}  // namespace

// Fills in what the recording methods leave open: clip, box and digest. The box may be larger than
// what is drawn but must not be smaller, or replay would skip visible pixels and changedAreas
// would miss a change. A geometry call's vertices and indices must be in the list already, since
// both the box and the digest read them.
void DrawList::add(Command c) {
    c.clipped = clipped_;
    if (clipped_) c.clip = clip_;
    switch (c.op) {
        case Op::Clear:
            c.box = {-kHuge, -kHuge, 2 * kHuge, 2 * kHuge};
            break;
        case Op::Copy:
        case Op::Fill: {
            const float cx = c.dst[0] + c.dst[2] * 0.5f, cy = c.dst[1] + c.dst[3] * 0.5f;
            float rx = std::abs(c.dst[2]) * 0.5f, ry = std::abs(c.dst[3]) * 0.5f;
            // Half the diagonal reaches the corners at any angle: a 30 x 40 picture has half sides
            // 15 and 20, so its box extends 25 each way from the centre.
            if (c.op == Op::Copy && c.angle != 0) rx = ry = std::sqrt(rx * rx + ry * ry);  // turned about its centre
            c.box = around(cx - rx, cy - ry, cx + rx, cy + ry);
            break;
        }
        case Op::Geometry: {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            bool finite = true;
            // Takes in all of the call's vertices, even one that no index names; that can only
            // make the box larger.
            for (int i = 0; i < c.rect[1]; ++i) {
                const SDL_FPoint p = vertices_[static_cast<std::size_t>(c.rect[0] + i)].position;
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            c.box = finite ? around(x0, y0, x1, y1) : SDL_Rect{-kHuge, -kHuge, 2 * kHuge, 2 * kHuge};
            break;
        }
    }
    // The starting value of FNV-1a. Whatever changes the pixels a call draws has to enter the
    // digest or the comparison in sameCall, or a changed call would pass for the same one.
    std::uint64_t h = 14695981039346656037ull;
    h = mixValue(h, c.op);
    h = mixValue(h, c.blend);
    h = mixValue(h, c.flip);
    h = mixValue(h, c.hasSrc);
    h = mixValue(h, c.clipped);
    h = mixValue(h, c.colour);
    h = mixValue(h, reinterpret_cast<std::uintptr_t>(c.texture));
    h = mixValue(h, reinterpret_cast<std::uintptr_t>(c.tiled));
    h = mixValue(h, c.clip);
    h = mixValue(h, c.dst);
    h = mixValue(h, c.angle);
    if (c.op == Op::Geometry) {
        // Its vertices and indices by what they hold, not by where they sit in the list.
        h = mixValue(h, c.rect[1]);
        h = mixValue(h, c.rect[3]);
        h = mix(h, vertices_.data() + c.rect[0], static_cast<std::size_t>(c.rect[1]) * sizeof(SDL_Vertex));
        h = mix(h, indices_.data() + c.rect[2], static_cast<std::size_t>(c.rect[3]) * sizeof(int));
    } else {
        h = mixValue(h, c.rect);
    }
    c.digest = h;
    commands_.push_back(c);
}

void DrawList::clear(SDL_Color c) {
    Command cmd;
    cmd.op = Op::Clear;
    // Alpha is forced to 255 whatever the caller gives, which lets covers treat a clear as hiding
    // everything before it inside its clip.
    cmd.colour = {c.r, c.g, c.b, 255};
    add(cmd);
}

// Holds for the calls recorded after it until the next clip or reset; null lifts it. A negative
// size becomes 0, a clip that lets nothing through.
void DrawList::clip(const SDL_Rect* r) {
    clipped_ = r != nullptr;
    clip_ = r ? std::array<int, 4>{r->x, r->y, std::max(0, r->w), std::max(0, r->h)} : std::array<int, 4>{};
}

// A null texture records nothing. `keep` should own `tex`: the command holds only the pointer, and
// while a list holds the owner the address can't be given to another texture, which comparing two
// lists by pointer relies on.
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
    add(cmd);
    if (keep) keep_.push_back(std::move(keep));
}

// Takes whole pixel positions and the picture's own size, because replay turns dst back into ints
// and copies the tiles unscaled. No source rectangle, angle or flip is recorded.
void DrawList::copyTiled(std::shared_ptr<TiledPicture> picture, int x, int y, SDL_Color tint, SDL_BlendMode blend) {
    if (!picture) return;
    Command cmd;
    cmd.op = Op::Copy;
    cmd.tiled = picture.get();
    cmd.dst = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(picture->width()),
               static_cast<float>(picture->height())};
    cmd.colour = {tint.r, tint.g, tint.b, tint.a};
    cmd.blend = static_cast<std::uint8_t>(blend);
    add(cmd);
    keep_.push_back(std::move(picture));
}

void DrawList::fill(const SDL_FRect& r, SDL_Color c, SDL_BlendMode blend) {
    Command cmd;
    cmd.op = Op::Fill;
    // Blending an opaque colour replaces what is there: the renderers do that far faster.
    cmd.blend = static_cast<std::uint8_t>(blend == SDL_BLENDMODE_BLEND && c.a == 255 ? SDL_BLENDMODE_NONE : blend);
    cmd.dst = {r.x, r.y, r.w, r.h};
    cmd.colour = {c.r, c.g, c.b, c.a};
    add(cmd);
}

void DrawList::geometry(const SDL_Vertex* vertices, int count, const int* indices, int indexCount,
                        std::shared_ptr<const void> keep, SDL_Texture* texture) {
    if (count <= 0 || indexCount <= 0) return;
    Command cmd;
    cmd.op = Op::Geometry;
    cmd.texture = texture;
    if (keep) keep_.push_back(std::move(keep));
    // First vertex, vertex count, first index, index count. With 10 vertices and 15 indices
    // already held, a quad of 4 and 6 gets {10, 4, 15, 6}. It must be taken before the inserts
    // below move the ends.
    cmd.rect = {static_cast<int>(vertices_.size()), count, static_cast<int>(indices_.size()), indexCount};
    vertices_.insert(vertices_.end(), vertices, vertices + count);
    // The indices are stored unshifted because draw hands SDL a pointer to the call's own first
    // vertex. It also means the same triangles have the same index bytes wherever they sit in a
    // list.
    indices_.insert(indices_.end(), indices, indices + indexCount);  // from the call's first vertex
    add(cmd);
}

// Lets go of the kept textures and pictures, so a list that is still to be replayed or compared
// against must not be reset first.
void DrawList::reset() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    keep_.clear();
    clipped_ = false;
    clip_ = {};
}

bool DrawList::operator==(const DrawList& o) const {
    if (commands_.size() != o.commands_.size()) return false;
    for (std::size_t i = 0; i < commands_.size(); ++i)
        if (!sameCall(commands_[i], o, o.commands_[i])) return false;
    return true;
}

// The digest turns most differences away cheaply; the full comparison after it means that two
// calls whose digests collide are still told apart. `a` has to belong to this list and `b` to
// `other`, since geometry is looked up in each list's own arrays.
bool DrawList::sameCall(const Command& a, const DrawList& other, const Command& b) const {
    if (a.digest != b.digest || a.op != b.op || a.blend != b.blend || a.flip != b.flip || a.hasSrc != b.hasSrc ||
        a.clipped != b.clipped || a.colour != b.colour || a.texture != b.texture || a.tiled != b.tiled ||
        a.dst != b.dst || a.angle != b.angle || (a.clipped && a.clip != b.clip))
        return false;
    if (a.op != Op::Geometry) return a.rect == b.rect;
    // Geometry names its vertices by place in the list: compare what they hold instead.
    // SDL_Vertex is floats and bytes without padding: the same bytes draw the same triangles.
    static_assert(sizeof(SDL_Vertex) == 5 * 4);
    const int n = a.rect[1], k = a.rect[3];
    if (n != b.rect[1] || k != b.rect[3]) return false;
    if (std::memcmp(vertices_.data() + a.rect[0], other.vertices_.data() + b.rect[0],
                    static_cast<std::size_t>(n) * sizeof(SDL_Vertex)) != 0)
        return false;
    return std::memcmp(indices_.data() + a.rect[2], other.indices_.data() + b.rect[2],
                       static_cast<std::size_t>(k) * sizeof(int)) == 0;
}

// The part of a w x h target the call may touch, empty when it lies outside the target or its
// clip.
SDL_Rect DrawList::reach(const Command& c, int w, int h) {
    SDL_Rect r = cut(c.box, {0, 0, w, h});
    if (c.clipped) r = cut(r, {c.clip[0], c.clip[1], c.clip[2], c.clip[3]});
    return r;
}

// True only if the call surely replaces every pixel of `r`, which must not be empty. When in doubt
// it says false, which costs some overdrawing; a wrong true would make replay leave out calls that
// show.
bool DrawList::covers(const Command& c, const SDL_Rect& r) {
    if (c.clipped) {
        const SDL_Rect clip{c.clip[0], c.clip[1], c.clip[2], c.clip[3]};
        // The common part can be as wide and as high as `r` only if the clip contains it.
        if (cut(clip, r).w != r.w || cut(clip, r).h != r.h) return false;
    }
    switch (c.op) {
        case Op::Clear:
            return true;
        case Op::Fill:
            return c.blend == SDL_BLENDMODE_NONE && rectCovers(c.dst, r);
        case Op::Copy:
            // Without blending a copy writes its pixels whatever their alpha, so even a picture
            // with transparent parts replaces what lies below. A turned one leaves the corners of
            // dst bare and doesn't count.
            return c.blend == SDL_BLENDMODE_NONE && c.angle == 0 && rectCovers(c.dst, r);
        case Op::Geometry:
            return false;
    }
    return false;
}

namespace {

// The pixels of a streaming ARGB8888 texture (a software renderer's are its surface), or none.
struct Locked {
    SDL_Texture* texture = nullptr;
    blit::Pixels pixels;
    // On any failure `texture` stays null, and that is what callers test: the width and height may
    // be filled in even then. The pixel pointer is good only while this object lives.
    explicit Locked(SDL_Texture* t) {
        Uint32 format = 0;
        int access = 0;
        if (!t || SDL_QueryTexture(t, &format, &access, &pixels.w, &pixels.h) != 0 ||
            access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888)
            return;
        void* data = nullptr;
        if (SDL_LockTexture(t, nullptr, &data, &pixels.pitch) != 0) return;
        texture = t;
        pixels.data = static_cast<Uint32*>(data);
    }
    ~Locked() {
        if (texture) SDL_UnlockTexture(texture);
    }
    // A copy would unlock the same texture a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

}  // namespace

// Returns false when the call is left to SDL, and true when it is dealt with, even if there was
// nothing to draw. A false must come before any pixel is written, as draw then paints the whole
// call again through SDL.
bool DrawList::blendInto(const Command& c, SDL_Surface* pixels, const SDL_Rect& clip) const {
    if (c.op != Op::Copy && c.op != Op::Geometry) return false;
    const bool unmodded = c.colour == std::array<Uint8, 4>{255, 255, 255, 255};
    if (!c.texture ||
        (c.op == Op::Copy && (c.angle != 0 || c.flip != 0 ||
                              !(c.blend == SDL_BLENDMODE_BLEND || (c.blend == SDL_BLENDMODE_NONE && unmodded)))))
        return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(c.texture, nullptr, nullptr, &tw, &th) != 0) return false;
    blit::Pixels dst{static_cast<Uint32*>(pixels->pixels), pixels->pitch, pixels->w, pixels->h,
                     pixels->format->format == SDL_PIXELFORMAT_ARGB8888};
    if (c.op == Op::Copy) {
        // SDL_RenderCopyF: the source cut to the texture, the target truncated to whole pixels.
        SDL_Rect src{0, 0, tw, th};
        if (c.hasSrc) src = cut({c.rect[0], c.rect[1], c.rect[2], c.rect[3]}, src);
        if (!nonEmpty(src)) return true;
        const SDL_Rect to{static_cast<int>(c.dst[0]), static_cast<int>(c.dst[1]), static_cast<int>(c.dst[2]),
                          static_cast<int>(c.dst[3])};
        const SDL_Color mod{c.colour[0], c.colour[1], c.colour[2], c.colour[3]};
        const bool blend = c.blend == SDL_BLENDMODE_BLEND;
        const bool same = to.w == src.w && to.h == src.h;
        SDL_ScaleMode scale = SDL_ScaleModeNearest;
        // A copy at the same size needs no filtering, so the scale mode matters only for a
        // stretch, where anything but linear goes to SDL.
        if (!same && (SDL_GetTextureScaleMode(c.texture, &scale) != 0 || scale != SDL_ScaleModeLinear)) return false;
        const Locked tex(c.texture);
        if (!tex.texture) return false;
        if (!same) return blit::stretch(tex.pixels, src, dst, to, clip, mod, blend);
        blit::copy(tex.pixels, src, dst, to.x, to.y, clip, mod, blend);
        return true;
    }
    // SDL_RenderGeometry: taken here only when SDL would draw every triangle as one (no two share
    // a vertex, so none pair up into a rectangle), each of one colour, inside the texture.
    const SDL_Vertex* vs = vertices_.data() + c.rect[0];
    const int* ix = indices_.data() + c.rect[2];
    const int n = c.rect[1], k = c.rect[3];
    if (k % 3 != 0) return false;
    for (int i = 0; i < k; ++i)
        if (ix[i] < 0 || ix[i] >= n || (i > 0 && ix[i] <= ix[i - 1])) return false;
    for (int i = 0; i < n; ++i) {
        const SDL_FPoint uv = vs[i].tex_coord;
        // Written as a negated test so that a NaN, which fails every comparison, is refused too.
        if (!(uv.x >= 0 && uv.y >= 0 && uv.x <= 1 && uv.y <= 1)) return false;
    }
    const Locked tex(c.texture);
    if (!tex.texture) return false;
    const auto same = [](SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
    const auto corners = [&](int t, SDL_Point texel[3], SDL_Point at[3]) {
        for (int j = 0; j < 3; ++j) {
            const SDL_Vertex& v = vs[ix[t + j]];
            texel[j] = {static_cast<int>(v.tex_coord.x * static_cast<float>(tw)),
                        static_cast<int>(v.tex_coord.y * static_cast<float>(th))};
            at[j] = {static_cast<int>(v.position.x), static_cast<int>(v.position.y)};
        }
    };
    // Every triangle is tested before the next loop draws the first. Refusing halfway through the
    // drawing would have SDL blend the finished triangles a second time.
    for (int t = 0; t < k; t += 3) {
        const SDL_Color c0 = vs[ix[t]].color;
        if (!same(c0, vs[ix[t + 1]].color) || !same(c0, vs[ix[t + 2]].color)) return false;
        for (int j = 0; j < 3; ++j)
            if (!std::isfinite(vs[ix[t + j]].position.x) || !std::isfinite(vs[ix[t + j]].position.y) ||
                std::abs(vs[ix[t + j]].position.x) > 8000 || std::abs(vs[ix[t + j]].position.y) > 8000)
                return false;
        SDL_Point texel[3], at[3];
        corners(t, texel, at);
        if (!blit::triangle(tex.pixels, texel, dst, at, clip, c0, true)) return false;
    }
    for (int t = 0; t < k; t += 3) {
        SDL_Point texel[3], at[3];
        corners(t, texel, at);
        blit::triangle(tex.pixels, texel, dst, at, clip, vs[ix[t]].color);
    }
    return true;
}

// Paints the list into the current render target, or only the part inside `limit`. `pixels` is to
// be the surface behind that target; if its memory can't be written directly it is ignored and all
// goes through SDL.
void DrawList::replay(SDL_Renderer* renderer, const SDL_Rect* limit, SDL_Surface* pixels) const {
    if (pixels && (!pixels->pixels || SDL_MUSTLOCK(pixels) || !blit::drawsInto(pixels->format->format)))
        pixels = nullptr;
    if (limit && !nonEmpty(*limit)) return;
    int w = 0, h = 0;
    if (SDL_Texture* target = SDL_GetRenderTarget(renderer))
        SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
    else
        SDL_GetRendererOutputSize(renderer, &w, &h);
    const SDL_Rect whole{0, 0, w, h};
    const SDL_Rect area = limit ? cut(*limit, whole) : whole;
    if (!nonEmpty(area)) return;
    // What a later call covers with opaque pixels is not drawn: start at the last such call.
    std::size_t first = 0;
    // Searches from the end, so the first hit is the last covering call. It must cover the whole
    // of `area`, so a small limit often lets more calls be skipped; without a hit, drawing starts
    // at call 0.
    for (std::size_t i = commands_.size(); i-- > 0;)
        if (covers(commands_[i], area)) {
            first = i;
            break;
        }
    // A real clip has no negative size, so the first call that goes through SDL differs from this
    // and sets its clip.
    SDL_Rect clipNow{0, 0, -1, -1};  // none set yet
    for (std::size_t i = first; i < commands_.size(); ++i) {
        const Command& c = commands_[i];
        const SDL_Rect touched = cut(reach(c, w, h), area);
        if (!nonEmpty(touched)) continue;
        SDL_Rect clip = area;
        if (c.clipped) clip = cut(clip, {c.clip[0], c.clip[1], c.clip[2], c.clip[3]});
        if (!c.tiled) {
            draw(c, renderer, pixels, clip, clipNow);
            continue;
        }
        // Tile by tile, each a copy at its own size where the tile lies: the same pixels as one
        // copy of the whole picture (a copy at the same size works pixel by pixel).
        const int x = static_cast<int>(c.dst[0]), y = static_cast<int>(c.dst[1]);
        const SDL_Rect need = cut(touched, clip);
        // The needed part is given in the picture's own coordinates: for a picture at (100, 50)
        // and a need at (120, 60), it starts at (20, 10). Tiles come back in those coordinates too
        // and are moved by x and y again.
        c.tiled->tiles(renderer, {need.x - x, need.y - y, need.w, need.h}, [&](SDL_Texture* tile, const SDL_Rect& r) {
            Command part = c;
            part.tiled = nullptr;
            part.texture = tile;
            part.dst = {static_cast<float>(x + r.x), static_cast<float>(y + r.y), static_cast<float>(r.w),
                        static_cast<float>(r.h)};
            draw(part, renderer, pixels, clip, clipNow);
        });
    }
    // The clip is renderer state and would otherwise cut whatever is drawn next.
    SDL_RenderSetClipRect(renderer, nullptr);
}

void DrawList::draw(const Command& c, SDL_Renderer* renderer, SDL_Surface* pixels, const SDL_Rect& clip,
                    SDL_Rect& clipNow) const {
    if (pixels && (c.op == Op::Copy || c.op == Op::Geometry) && c.texture) {
        // SDL batches its calls, while blendInto writes at once; without the flush an earlier
        // queued call would land on top of this one.
        SDL_RenderFlush(renderer);  // what SDL has queued goes first
        if (blendInto(c, pixels, cut(clip, {0, 0, pixels->w, pixels->h}))) return;
    }
    // `clipNow` mirrors the clip last given to SDL. Calls blended directly return above and leave
    // both alone, so the two stay in step.
    if (clip.x != clipNow.x || clip.y != clipNow.y || clip.w != clipNow.w || clip.h != clipNow.h) {
        SDL_RenderSetClipRect(renderer, &clip);
        clipNow = clip;
    }
    switch (c.op) {
        case Op::Clear:
            // A clear would ignore the clip: a fill that replaces the pixels keeps to it.
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, c.colour[0], c.colour[1], c.colour[2], 255);
            SDL_RenderFillRect(renderer, &clip);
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
                // Blend mode and modulation stay on a texture between calls; a tinted copy of the
                // same texture would otherwise colour these triangles.
                SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                SDL_SetTextureAlphaMod(c.texture, 255);
            }
            SDL_RenderGeometry(renderer, c.texture, vertices_.data() + c.rect[0], c.rect[1],
                               indices_.data() + c.rect[2], c.rect[3]);
            break;
    }
}

// Returns rectangles of a w x h target outside which both lists paint the same. Calls found only
// in `previous` count too, since the place they leave must be repainted. No rectangles means
// nothing changed, or an empty target.
std::vector<SDL_Rect> DrawList::changedAreas(const DrawList& previous, int w, int h) const {
    std::vector<SDL_Rect> areas;
    if (w <= 0 || h <= 0) return areas;
    const SDL_Rect whole{0, 0, w, h};
    const auto& a = commands_;
    const auto& b = previous.commands_;
    bool full = false;
    const auto mark = [&](const Command& c) {
        const SDL_Rect r = reach(c, w, h);
        if (!nonEmpty(r)) return;
        addArea(areas, r);
        // Once a single area fills the target nothing can add to it, so `full` ends all the loops
        // early.
        full = full || (areas.size() == 1 && area(areas[0]) == area(whole));
    };
    // Calls are matched in order; at a difference, the nearest pair that matches again (fewest
    // calls passed over on both sides) resumes the match, and what it passed over changed. Any
    // matching in order is correct (a pixel no unmatched or changed call reaches sees the same
    // calls in the same order); a close one keeps the areas small.
    constexpr std::size_t kLook = 24;
    std::size_t i = 0, j = 0, misses = 0;
    while (i < a.size() && j < b.size() && !full) {
        if (sameCall(a[i], previous, b[j])) {
            ++i;
            ++j;
            continue;
        }
        std::size_t da = 1, db = 1;  // no match near: one call each changed
        // One search can compare 624 pairs, so only the first 64 differences get one. After that
        // the lists advance a call each, which may mark more than needed but misses nothing.
        if (++misses <= 64) {
            bool found = false;
            for (std::size_t k = 1; k <= 2 * kLook && !found; ++k)
                for (std::size_t x = k > kLook ? k - kLook : 0; x <= std::min(k, kLook); ++x) {
                    const std::size_t y = k - x;
                    if (i + x < a.size() && j + y < b.size() && sameCall(a[i + x], previous, b[j + y])) {
                        da = x;
                        db = y;
                        found = true;
                        break;
                    }
                }
        }
        for (std::size_t k = 0; k < da && !full; ++k) mark(a[i + k]);
        for (std::size_t k = 0; k < db && !full; ++k) mark(b[j + k]);
        i += da;
        j += db;
    }
    // At most one list has calls left here, and they have no partner.
    for (; i < a.size() && !full; ++i) mark(a[i]);
    for (; j < b.size() && !full; ++j) mark(b[j]);
    if (full) return {whole};
    // Within the bound: the two whose union adds the fewest pixels go together.
    while (areas.size() > kMaxAreas) {
        std::size_t best0 = 0, best1 = 1;
        // The areas are disjoint, so a union is never smaller than its two parts and no cost is
        // negative; -1 can stand for none yet.
        long long bestCost = -1;
        for (std::size_t p = 0; p < areas.size(); ++p)
            for (std::size_t q = p + 1; q < areas.size(); ++q) {
                const long long cost = area(unite(areas[p], areas[q])) - area(areas[p]) - area(areas[q]);
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    best0 = p;
                    best1 = q;
                }
            }
        const SDL_Rect u = unite(areas[best0], areas[best1]);
        // best1 is the larger index and goes first, as erasing best0 would shift it.
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best1));
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(best0));
        // The union may now overlap other areas, so it goes in through addArea, which keeps them
        // disjoint. Each round leaves at least one area fewer.
        addArea(areas, u);
    }
    return areas;
}

}  // namespace sdl
