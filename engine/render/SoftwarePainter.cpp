/*
 * Turns a draw list into an opaque RGBA picture on the CPU. A paint first sizes the two image
 * caches, then walks the list backwards to mark commands lying wholly under an opaque one, then
 * draws the rest in list order. Upright sprites go through a resampled copy kept at their drawn
 * size; other triangles are sampled row by row from a premultiplied texture. The hidden_ and
 * cover_ flags and the count of bytes used belong to the current paint, so begin must run before
 * drawFrom.
 */
#include "engine/render/SoftwarePainter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/render/SpanBlend.h"

namespace engine {

namespace {

// x / 255 rounded, for x up to 255 * 255 + 255.
inline unsigned div255(unsigned x) {
    // Exact at the top of the range: 255 * 255 = 65025 gives 65153, plus 254 is 65407, and the
    // shift leaves 255. So multiplying by 255 changes nothing.
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

using Box = SoftwarePainter::Box;

// The part of the picture a command may touch, with x1 and y1 exclusive. A clip that misses the
// picture gives a box whose end does not pass its start, so callers that index pixels test empty()
// first.
Box clipBox(const DrawCommand& c, const Image& target) {
    Box b{0, 0, target.width, target.height};
    if (c.clipped) {
        b.x0 = std::max(b.x0, c.clip.x);
        b.y0 = std::max(b.y0, c.clip.y);
        b.x1 = std::min(b.x1, c.clip.x + c.clip.w);
        b.y1 = std::min(b.y1, c.clip.y + c.clip.h);
    }
    return b;
}

// Source over an opaque picture: s is premultiplied.
inline void blendPixel(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a) {
    // The alpha byte d[3] is left alone on every path: the picture is already opaque there. A
    // pixel of alpha 0 adds nothing, even if its colour channels are not zero.
    if (a == 0) return;
    if (a == 255) {
        d[0] = static_cast<std::uint8_t>(r);
        d[1] = static_cast<std::uint8_t>(g);
        d[2] = static_cast<std::uint8_t>(b);
        return;
    }
    const unsigned k = 255 - a;
    // The cap matters for texels whose colour exceeds their alpha: without it the sum could pass
    // 255 and wrap round to a dark value in the cast.
    d[0] = static_cast<std::uint8_t>(std::min(255u, r + div255(d[0] * k)));
    d[1] = static_cast<std::uint8_t>(std::min(255u, g + div255(d[1] * k)));
    d[2] = static_cast<std::uint8_t>(std::min(255u, b + div255(d[2] * k)));
}

// Whole pixels as 32-bit words: the four channels are worked two at a time, in 16-bit lanes.
// The alpha byte of a picture's pixel, in a word loaded from memory.
constexpr std::uint32_t kAlphaMask = std::endian::native == std::endian::little ? 0xff000000u : 0x000000ffu;

inline std::uint32_t loadPixel(const std::uint8_t* p) {
    // Copying the bytes avoids the alignment and aliasing rules that a cast to a 32-bit pointer
    // would break; rgba is a plain byte array.
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void storePixel(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// Each channel of v times k / 255, rounded as div255 does (k up to 255).
inline std::uint32_t scalePixel(std::uint32_t v, unsigned k) {
    // Masking leaves two channels 16 bits apart. The largest lane value is 255 * 255 + 128 =
    // 65153, and the rounding term brings it to at most 65407, so no lane carries into its
    // neighbour.
    std::uint32_t lo = (v & 0x00ff00ffu) * k + 0x00800080u;
    lo = ((lo + ((lo >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
    std::uint32_t hi = ((v >> 8) & 0x00ff00ffu) * k + 0x00800080u;
    // These two channels were shifted down by 8 before the product, so each result already sits in
    // the upper byte of its lane, which is its place in the word; hence no final shift as for lo.
    hi = (hi + ((hi >> 8) & 0x00ff00ffu)) & 0xff00ff00u;
    return lo | hi;
}

// A vertex colour as the factors a premultiplied texel is multiplied by (0..255 each).
struct Tint {
    unsigned r, g, b, a;
    bool white() const { return r == 255 && g == 255 && b == 255 && a == 255; }
};
Tint tintOf(Rgba8 c) {
    // Colour is multiplied by alpha here because the texels it will meet are premultiplied. For
    // example (255, 128, 0) at alpha 128 becomes (128, 64, 0, 128).
    return {div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a), c.a};
}

void fillRect(Image& target, Box b, Rgba8 colour, bool blend) {
    // Without blending the colour is stored as it is and its own alpha is ignored; with blending
    // the premultiplied colour goes over what is there. Either way the stored alpha is 255. The
    // box must lie inside the picture, since nothing is clipped here.
    const Tint t = tintOf(colour);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(blend ? t.r : colour.r),
                                   static_cast<std::uint8_t>(blend ? t.g : colour.g),
                                   static_cast<std::uint8_t>(blend ? t.b : colour.b), 255};
    const std::uint32_t source = loadPixel(bytes);
    // Each premultiplied channel is at most t.a and each scaled picture channel at most 255 - t.a,
    // so the word addition cannot carry between channels. The alpha byte is cleared first because
    // 255 + k could overflow its byte; the mask puts 255 back afterwards.
    const std::uint32_t under = source & ~kAlphaMask;  // blended: no channel passes 255
    const unsigned k = 255 - t.a;
    for (int y = b.y0; y < b.y1; ++y) {
        std::uint8_t* d = &target.rgba[(static_cast<std::size_t>(y) * target.width + b.x0) * 4];
        if (!blend || t.a == 255) {
            for (int x = b.x0; x < b.x1; ++x, d += 4) storePixel(d, source);
        } else {
            // The alpha byte becomes 255: the picture is opaque.
            for (int x = b.x0; x < b.x1; ++x, d += 4) storePixel(d, (under + scalePixel(loadPixel(d), k)) | kAlphaMask);
        }
    }
}

}  // namespace

const Image* SoftwarePainter::premultiplied(const std::shared_ptr<const Image>& image) {
    // The key stands for the whole image at its own size. The returned pointer belongs to whole_,
    // and triangles uses it only within one command, during which nothing else is put in that
    // cache.
    const ImageCache<Image>::Key key{image.get(), {0, 0, image->width, image->height}, image->width, image->height};
    if (Image* hit = whole_.find(key, image)) return hit;
    Image p = premultiply(*image);
    const std::size_t bytes = p.rgba.size();
    return &whole_.put(key, image, std::move(p), bytes);
}

bool SoftwarePainter::begin(const DrawList& list, const Image& target) {
    const std::size_t pixels = static_cast<std::size_t>(target.width) * static_cast<std::size_t>(target.height) * 4;
    // Despite the name, pixels counts bytes. Each cache may hold three pictures' worth, but at
    // least 4 MiB: a 540 x 960 picture takes 2,073,600 bytes, so the bound is 6,220,800. A nonzero
    // fixedCapacity_ overrides this.
    const std::size_t capacity = fixedCapacity_ ? fixedCapacity_ : std::max<std::size_t>(4u << 20, pixels * 3);
    scaled_.setCapacity(capacity);
    whole_.setCapacity(capacity);
    scaled_.sweep();
    whole_.sweep();
    usedThisPaint_ = 0;
    // This comes after the sweeps because finding covers looks up kept sprite copies in scaled_,
    // and must see only those that are still there.
    return findHidden(list, target);
}

void SoftwarePainter::paint(const DrawList& list, Image& target, const Rgba8* ground) {
    if (target.empty()) return;
    const bool coveredWhole = begin(list, target);
    // A null ground leaves the target's present pixels under the list. The fill is also skipped
    // when one opaque command covers everything, as it would be painted over.
    if (ground && !coveredWhole) fillRect(target, {0, 0, target.width, target.height}, *ground, false);
    drawFrom(list, 0, target);
}

Image SoftwarePainter::paintPicture(const DrawList& list, int width, int height, Rgba8 ground) {
    // The pixel buffer stays empty until it is known whether a kept sprite can supply the whole
    // background; this saves filling it with zeros or ground that would then be overwritten. A
    // width or height of zero or less returns an empty image.
    Image img;
    if (width <= 0 || height <= 0) return img;
    img.width = width;
    img.height = height;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    // The picture's size is all that finding the hidden commands reads of it.
    const bool coveredWhole = begin(list, img);
    std::size_t first = 0;
    while (first < list.commands().size() && hidden_[first]) ++first;
    // The first command that is not hidden can start the picture only if it alone covers all of
    // it. On success drawing resumes at the command after it; on failure the buffer is still empty
    // and the ordinary way below takes over.
    if (coveredWhole && first < list.commands().size() && cover_[first] &&
        pixelsFromCover(list, list.commands()[first], img)) {
        drawFrom(list, first + 1, img);
        return img;
    }
    img.rgba.resize(bytes);
    if (!coveredWhole) fillRect(img, {0, 0, width, height}, ground, false);
    drawFrom(list, first, img);
    return img;
}

bool SoftwarePainter::pixelsFromCover(const DrawList& list, const DrawCommand& c, Image& target) {
    // Six indices are one quad. Every test that can fail comes before the first write to
    // target.rgba, so a false result leaves the picture untouched for the caller.
    if (c.kind != DrawCommand::Kind::Triangles || !c.texture || c.count != 6) return false;
    const std::optional<Placed> p = place(list, c, c.first, target);
    if (!p || !(p->box.x0 == 0 && p->box.y0 == 0 && p->box.x1 == target.width && p->box.y1 == target.height))
        return false;
    // The rows are copied without any arithmetic, so a tint of any kind rules this way out. Only a
    // copy already kept is used; none is made here.
    if (!tintOf(p->colour).white()) return false;
    Scaled* kept = scaled_.find(p->key, c.texture);
    if (!kept || !kept->opaque) return false;
    usedThisPaint_ += static_cast<std::size_t>(p->w) * static_cast<std::size_t>(p->h) * 4;
    // Every row of an opaque copy is one run copied whole: the picture's rows are its rows, cut
    // to the picture.
    const auto rowBytes = static_cast<std::size_t>(target.width) * 4;
    target.rgba.reserve(rowBytes * static_cast<std::size_t>(target.height));
    for (int y = 0; y < target.height; ++y) {
        // Covering the whole picture means x0 and y0 are zero or negative, so their negatives are
        // offsets into the copy. With a copy 600 wide at x0 = -30 and a picture 540 wide, each row
        // takes columns 30 to 569.
        const std::uint8_t* from =
            &kept->image.rgba[(static_cast<std::size_t>(y - p->y0) * p->w + static_cast<std::size_t>(-p->x0)) * 4];
        target.rgba.insert(target.rgba.end(), from, from + rowBytes);
    }
    return true;
}

void SoftwarePainter::drawFrom(const DrawList& list, std::size_t first, Image& target) {
    const auto& commands = list.commands();
    for (std::size_t i = first; i < commands.size(); ++i) {
        if (hidden_[i]) continue;
        const DrawCommand& c = commands[i];
        // Commands under a cover have already been dropped on the promise that it is drawn opaque
        // from its copy. If that copy has left the cache since, this flag makes uprightQuad build
        // it again whatever the budget says.
        mustKeep_ = cover_[i];
        switch (c.kind) {
            case DrawCommand::Kind::Clear: {
                const Box b = clipBox(c, target);
                if (!b.empty()) fillRect(target, b, c.colour, false);
                break;
            }
            case DrawCommand::Kind::Triangles:
                triangles(list, c, target);
                break;
            case DrawCommand::Kind::Text:
                text(list, c, target);
                break;
        }
    }
    mustKeep_ = false;
}

std::optional<SoftwarePainter::Box> SoftwarePainter::bounds(const DrawList& list, const DrawCommand& c,
                                                            const Image& target) {
    // The result may be larger than what is drawn but must not be smaller, or a visible command
    // could be dropped. No value means the extent is unknown, which findHidden takes as the whole
    // picture.
    const Box clip = clipBox(c, target);
    if (c.kind == DrawCommand::Kind::Clear || (c.kind == DrawCommand::Kind::Text && c.clipped)) return clip;
    if (c.kind != DrawCommand::Kind::Triangles) return std::nullopt;  // text is placed as it is drawn
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    const auto& ix = list.indices();
    const auto& vs = list.vertices();
    for (std::uint32_t i = c.first; i < c.first + c.count && i < ix.size(); ++i) {
        const Vec2 p = vs[static_cast<std::size_t>(ix[i])].position;
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // NaN coordinates fail every comparison in min and max and so are passed over; if no usable
    // one is left, the minimum stays above the maximum.
    if (!(minX <= maxX && minY <= maxY)) return Box{};  // nothing drawn
    if (!std::isfinite(minX + minY + maxX + maxY)) return clip;
    // The pixels whose centres the vertices span, and one more on each side for rounding.
    const auto edge = [](float v) { return static_cast<int>(std::clamp(std::ceil(v - 0.5f), -1e9f, 1e9f)); };
    // Vertices from x = 10 to x = 20 give edges 10 and 20, so the box runs from 9 to 21, end
    // exclusive, before the clip cuts it.
    return Box{std::max(clip.x0, edge(minX) - 1), std::max(clip.y0, edge(minY) - 1), std::min(clip.x1, edge(maxX) + 1),
               std::min(clip.y1, edge(maxY) + 1)};
}

std::optional<SoftwarePainter::Box> SoftwarePainter::opaqueCover(const DrawList& list, const DrawCommand& c,
                                                                 const Image& target) {
    if (c.kind == DrawCommand::Kind::Clear) return clipBox(c, target);
    if (c.kind != DrawCommand::Kind::Triangles || c.count != 6) return std::nullopt;
    const std::optional<Placed> p = place(list, c, c.first, target);
    if (!p || p->box.empty()) return std::nullopt;
    // A plain rectangle hides what is below when it replaces the pixels or its alpha is 255. For a
    // sprite only the alpha of the tint counts: tinting red, green or blue leaves an opaque texel
    // opaque.
    if (!c.texture) {
        if (c.blend == BlendMode::None || p->colour.a == 255) return p->box;
        return std::nullopt;
    }
    // A sprite is opaque by its copy at the drawn size, when one is kept.
    if (p->colour.a != 255) return std::nullopt;
    // Without a kept copy the texels' alpha is not known here, so the sprite hides nothing in this
    // picture; it can once a copy is found by a later paint.
    const Scaled* kept = scaled_.find(p->key, c.texture);
    if (kept && kept->opaque) return p->box;
    return std::nullopt;
}

bool SoftwarePainter::findHidden(const DrawList& list, const Image& target) {
    const auto& commands = list.commands();
    hidden_.assign(commands.size(), false);
    cover_.assign(commands.size(), false);
    constexpr int kMaxCovers = 8;
    Box covers[kMaxCovers];
    int n = 0;
    const Box whole{0, 0, target.width, target.height};
    bool coveredWhole = false;
    // From the topmost command down, so each one is tested only against covers drawn after it. A
    // command must fit inside a single cover: two covers that hide it only together do not count.
    for (std::size_t i = commands.size(); i-- > 0;) {
        const DrawCommand& c = commands[i];
        if (n > 0) {
            const Box b = bounds(list, c, target).value_or(whole);
            for (int k = 0; k < n && !hidden_[i]; ++k) hidden_[i] = covers[k].contains(b);
            if (hidden_[i]) continue;
        }
        // With eight covers held no more are looked for, but earlier commands are still tested
        // against them. Missing a cover only costs drawing time, as its command is still drawn.
        if (n == kMaxCovers) continue;
        if (const std::optional<Box> cover = opaqueCover(list, c, target)) {
            covers[n++] = *cover;
            cover_[i] = true;
            coveredWhole = coveredWhole || cover->contains(whole);
        }
    }
    return coveredWhole;
}

void SoftwarePainter::text(const DrawList& list, const DrawCommand& c, Image& target) {
    // The quad list is reset for each text command; when paint returns true, its first command is
    // drawn by triangles and so takes the same cached path as a sprite.
    textQuad_.reset();
    if (text_.paint(list, c, target, textQuad_)) triangles(textQuad_, textQuad_.commands().front(), target);
}

// A sprite at its drawn size with what its rows hold: runs of opaque pixels (copied) and of
// partly clear ones (blended); clear pixels are left out. Stretches shorter than kMinRun are
// blended with the run beside them, so a row has at most about two runs per kMinRun pixels.
SoftwarePainter::Scaled SoftwarePainter::scaledSprite(Image made) {
    constexpr int kMinRun = 8;
    const int w = made.width, h = made.height;
    Scaled sprite;
    sprite.image = std::move(made);
    sprite.opaque = true;
    sprite.rowStart.reserve(static_cast<std::size_t>(h) + 1);
    for (int y = 0; y < h; ++y) {
        // rowStart gets one entry per row and one more after the last, so the runs of row y are
        // those from rowStart[y] up to rowStart[y + 1], and a clear row simply has none.
        sprite.rowStart.push_back(static_cast<std::uint32_t>(sprite.runs.size()));
        const std::uint8_t* row = &sprite.image.rgba[static_cast<std::size_t>(y) * w * 4];
        auto kind = [&](int x) { return row[x * 4 + 3] == 0 ? 0 : row[x * 4 + 3] == 255 ? 2 : 1; };
        for (int x = 0; x < w;) {
            int k = kind(x);
            const int from = x;
            while (x < w && kind(x) == k) ++x;
            // In a row of 3 clear, 10 opaque, 4 partly clear and 3 clear pixels, the outer clear
            // ones are skipped and two runs remain: 3 to 13 copied and 13 to 17 blended. A clear
            // gap of 4 in mid-row would become a blended run instead.
            if (k == 0) {  // the margins and long clear stretches are left out
                if (from == 0 || x == w || x - from >= kMinRun) continue;
                k = 1;
            } else if (k == 2 && x - from < kMinRun) {
                k = 1;
            }
            // Only a run of this same row may be extended; the size test keeps the first run of a
            // row from joining the last one of the row above.
            Run* last = sprite.runs.size() > sprite.rowStart.back() ? &sprite.runs.back() : nullptr;
            if (last && last->x1 == from && last->copy == (k == 2))
                last->x1 = x;
            else
                sprite.runs.push_back({from, x, k == 2});
        }
        // Opaque means that every row is one copied run over the full width. A sprite less than 8
        // pixels wide does not qualify even if all its texels are opaque, since its runs are too
        // short to be copied.
        const std::size_t n = sprite.runs.size() - sprite.rowStart.back();
        if (n != 1 || !sprite.runs.back().copy || sprite.runs.back().x0 != 0 || sprite.runs.back().x1 != w)
            sprite.opaque = false;
    }
    sprite.rowStart.push_back(static_cast<std::uint32_t>(sprite.runs.size()));
    // When no colour channel exceeds its alpha, blending cannot pass 255; uprightQuad chooses its
    // blend routine by this flag.
    sprite.colourWithinAlpha = true;
    for (std::size_t i = 0; i < sprite.image.rgba.size(); i += 4) {
        const std::uint8_t* p = &sprite.image.rgba[i];
        if (p[0] > p[3] || p[1] > p[3] || p[2] > p[3]) {
            sprite.colourWithinAlpha = false;
            break;
        }
    }
    return sprite;
}

std::size_t SoftwarePainter::Scaled::bytes() const {
    return image.rgba.size() + tinted.rgba.size() + runs.size() * sizeof(Run) + rowStart.size() * sizeof(std::uint32_t);
}

// Two triangles (a, b, c), (a, c, d) that make an upright rectangle with an upright texture
// mapping and one colour, placed on the picture's pixels.
std::optional<SoftwarePainter::Placed> SoftwarePainter::place(const DrawList& list, const DrawCommand& c,
                                                              std::uint32_t at, const Image& target) {
    // Three outcomes: no value when the quad is not upright, an empty box when there is nothing to
    // draw, otherwise the box to paint and, with a texture, the key of its copy.
    const std::optional<UprightQuad> q = uprightQuadAt(list, c, at);
    if (!q) return std::nullopt;
    Placed p;
    const auto& [xl, xr, yt, yb, ul, ur, vt, vb, colour] = *q;
    p.colour = colour;
    if (!std::isfinite(xl + xr + yt + yb)) return p;  // nothing to draw
    // Pixels whose centres lie inside.
    p.x0 = static_cast<int>(std::ceil(xl - 0.5f));
    // Both edges round alike, so quads sharing an edge neither overlap nor leave a gap. Edges at
    // 10.2 and 13.6 round to 10 and 14: four pixels, with centres 10.5 to 13.5.
    p.y0 = static_cast<int>(std::ceil(yt - 0.5f));
    p.w = static_cast<int>(std::ceil(xr - 0.5f)) - p.x0;
    p.h = static_cast<int>(std::ceil(yb - 0.5f)) - p.y0;
    if (p.w <= 0 || p.h <= 0) return p;
    const Box clip = clipBox(c, target);
    // Only the box is clipped. The origin and size stay those of the full sprite, so a sprite
    // sliding past a clip edge keeps using one copy.
    p.box = {std::max(clip.x0, p.x0), std::max(clip.y0, p.y0), std::min(clip.x1, p.x0 + p.w),
             std::min(clip.y1, p.y0 + p.h)};
    if (p.box.empty() || !c.texture) return p;
    const Image& tex = *c.texture;
    // The source region is rounded to whole texels and ordered, with mirroring kept apart as
    // flags. In a texture 256 wide, u from 0.5 to 0.25 gives texels 64 to 128 with flipX set.
    // Position is not in the key, so equal sprites in different places share a copy.
    const int rx0 = static_cast<int>(std::lround(std::min(ul, ur) * tex.width));
    const int rx1 = static_cast<int>(std::lround(std::max(ul, ur) * tex.width));
    const int ry0 = static_cast<int>(std::lround(std::min(vt, vb) * tex.height));
    const int ry1 = static_cast<int>(std::lround(std::max(vt, vb) * tex.height));
    p.key = {&tex, {rx0, ry0, rx1 - rx0, ry1 - ry0}, p.w, p.h, ul > ur, vt > vb};
    return p;
}

// Copied from a copy at the drawn size; false when the quad at `at` is not upright.
bool SoftwarePainter::uprightQuad(const DrawList& list, const DrawCommand& c, std::uint32_t at, Image& target) {
    const std::optional<Placed> placed = place(list, c, at, target);
    // False tells triangles to sample the quad itself, for a shape that is not upright or a copy
    // that does not fit the budget. True means the quad is dealt with, even if nothing had to be
    // drawn.
    if (!placed) return false;
    const Placed& p = *placed;
    const Box box = p.box;
    if (box.empty()) return true;
    const Rgba8 colour = p.colour;
    if (!c.texture) {
        fillRect(target, box, colour, c.blend != BlendMode::None);
        return true;
    }
    const int w = p.w, h = p.h, px0 = p.x0, py0 = p.y0;
    const ImageCache<Scaled>::Key& key = p.key;
    const Image& tex = *c.texture;
    const std::size_t bytes = static_cast<std::size_t>(w) * h * 4;
    Scaled* kept = scaled_.find(key, c.texture);
    // More than the bound holds beside what this picture already uses: sampled in place, so the
    // copies the picture needs never push each other out.
    if (!kept && !mustKeep_ && usedThisPaint_ + bytes > scaled_.capacity()) return false;
    // Counted at every draw, also when the copy was found. With a bound of 6,220,800 bytes, three
    // full-screen 540 x 960 sprites use it up, and a fourth without a kept copy is sampled in
    // place unless it is a cover.
    usedThisPaint_ += bytes;
    if (!kept) {
        Image made = resampleRegion(tex, key.region, w, h, key.flipX, key.flipY, true);
        if (made.empty()) return true;
        Scaled sprite = scaledSprite(std::move(made));
        const std::size_t spriteBytes = sprite.bytes();
        kept = &scaled_.put(key, c.texture, std::move(sprite), spriteBytes);
    }
    const Tint t = tintOf(colour);
    unsigned tint[4] = {t.r, t.g, t.b, t.a};
    bool white = t.white();
    const Image* pixels = &kept->image;
    if (!white) {
        // A tint asked for twice running is kept applied in a second copy, within the same bound;
        // one that changes every time (a fade in progress) is applied pixel by pixel.
        const Rgba8 asked{static_cast<std::uint8_t>(t.r), static_cast<std::uint8_t>(t.g),
                          static_cast<std::uint8_t>(t.b), static_cast<std::uint8_t>(t.a)};
        // The first draw with a tint only records it in lastTint; the second in a row builds the
        // tinted copy, if the budget allows, and draws from it.
        if (!(kept->hasTinted && kept->tintedBy == asked) && kept->lastTint == asked && kept->hasLastTint &&
            usedThisPaint_ + bytes <= scaled_.capacity()) {
            // The entry is moved out and put back under the same key because the cache is told the
            // size at put, and the second copy makes it larger. The old contents of kept are gone
            // after the move, so kept must be taken from the new entry.
            Scaled grown = std::move(*kept);
            grown.tinted = grown.image;
            for (std::size_t i = 0; i < grown.tinted.rgba.size(); i += 4)
                for (int k = 0; k < 4; ++k)
                    grown.tinted.rgba[i + k] =
                        static_cast<std::uint8_t>(span::div255(grown.tinted.rgba[i + k] * tint[k]));
            // The runs and colourWithinAlpha still hold for the tinted texels: clear ones stay
            // clear, and the tint's colour factors never exceed its alpha.
            grown.tintedBy = asked;
            grown.hasTinted = true;
            const std::size_t grownBytes = grown.bytes();
            kept = &scaled_.put(key, c.texture, std::move(grown), grownBytes);
        }
        kept->lastTint = asked;
        kept->hasLastTint = true;
        // This also replaces the pointer in pixels taken before the entry was put back, which
        // would otherwise be stale. From here white means that no tint is left to apply.
        if (kept->hasTinted && kept->tintedBy == asked) {
            usedThisPaint_ += bytes;
            pixels = &kept->tinted;
            white = true;
        }
    }
    // Opaque runs are copied when the pixels drawn are the kept ones as they are.
    const bool solid = white && t.a == 255;
    for (int y = box.y0; y < box.y1; ++y) {
        const auto row = static_cast<std::size_t>(y - py0);
        const std::uint8_t* srcRow = &pixels->rgba[row * w * 4];
        std::uint8_t* dstRow = &target.rgba[static_cast<std::size_t>(y) * target.width * 4];
        for (std::uint32_t r = kept->rowStart[row]; r < kept->rowStart[row + 1]; ++r) {
            const Run& run = kept->runs[r];
            // The run, moved to picture coordinates, is cut to the box. A run from 0 to 30 of a
            // sprite at x = -10 covers pixels 0 to 19, and its source starts at texel 10.
            const int xa = std::max(box.x0, px0 + run.x0), xb = std::min(box.x1, px0 + run.x1);
            if (xa >= xb) continue;
            const std::uint8_t* s = srcRow + static_cast<std::size_t>(xa - px0) * 4;
            std::uint8_t* dst = dstRow + static_cast<std::size_t>(xa) * 4;
            // The tint's alpha must be 255 as well: a half-clear tint kept in the second copy
            // makes its opaque runs see-through, so they have to be blended.
            if (solid && run.copy)
                std::memcpy(dst, s, static_cast<std::size_t>(xb - xa) * 4);
            else if (kept->colourWithinAlpha && !white)
                span::blendPremultiplied<span::Source::Texels, true>(dst, s, xb - xa, tint);
            else if (kept->colourWithinAlpha)
                span::blendPremultiplied<span::Source::Texels, false>(dst, s, xb - xa, tint);
            else if (!white)
                span::blend<span::Source::Texels, true>(dst, s, xb - xa, tint);
            else
                span::blend<span::Source::Texels, false>(dst, s, xb - xa, tint);
        }
    }
    return true;
}

void SoftwarePainter::triangles(const DrawList& list, const DrawCommand& c, Image& target) {
    const Box clip = clipBox(c, target);
    if (clip.empty()) return;
    const auto& ix = list.indices();
    const auto& vs = list.vertices();
    const Image* tex = c.texture && !c.texture->empty() ? premultiplied(c.texture) : nullptr;
    // An upright quad uses six indices, a lone triangle three. One or two indices left at the end
    // are ignored.
    for (std::uint32_t at = c.first; at + 2 < c.first + c.count;) {
        if (uprightQuad(list, c, at, target)) {
            at += 6;
            continue;
        }
        const DrawVertex* v[3] = {&vs[ix[at]], &vs[ix[at + 1]], &vs[ix[at + 2]]};
        at += 3;
        auto edge = [](const DrawVertex& p, const DrawVertex& q, float x, float y) {
            return (q.position.x - p.position.x) * (y - p.position.y) -
                   (q.position.y - p.position.y) * (x - p.position.x);
        };
        float area = edge(*v[0], *v[1], v[2]->position.x, v[2]->position.y);
        // Written as a negated comparison so that NaN is skipped too. The area is later the
        // divisor of the slopes, so a flat triangle must not get past here.
        if (!(std::abs(area) > 1e-6f) || !std::isfinite(area)) continue;
        // Swapping two corners makes the area positive, so the inside has the same sign for all
        // three edges; the row loop relies on this.
        if (area < 0) {
            std::swap(v[1], v[2]);
            area = -area;
        }
        float minX = v[0]->position.x, maxX = minX, minY = v[0]->position.y, maxY = minY;
        for (const DrawVertex* p : v) {
            minX = std::min(minX, p->position.x);
            maxX = std::max(maxX, p->position.x);
            minY = std::min(minY, p->position.y);
            maxY = std::max(maxY, p->position.y);
        }
        const int y0 = std::max(clip.y0, static_cast<int>(std::ceil(minY - 0.5f)));
        const int y1 = std::min(clip.y1, static_cast<int>(std::ceil(maxY - 0.5f)));
        // Attributes (u, v in texels; r, g, b, a) are affine over the picture: value and slopes.
        const float tw = tex ? static_cast<float>(tex->width) : 0, th = tex ? static_cast<float>(tex->height) : 0;
        float attr[3][6];
        for (int k = 0; k < 3; ++k) {
            attr[k][0] = v[k]->uv.x * tw;
            attr[k][1] = v[k]->uv.y * th;
            attr[k][2] = v[k]->colour.r;
            attr[k][3] = v[k]->colour.g;
            attr[k][4] = v[k]->colour.b;
            attr[k][5] = v[k]->colour.a;
        }
        const float x0 = v[0]->position.x, yv0 = v[0]->position.y;
        const float e1x = v[1]->position.x - x0, e1y = v[1]->position.y - yv0;
        const float e2x = v[2]->position.x - x0, e2y = v[2]->position.y - yv0;
        float dAdx[6], dAdy[6];
        for (int k = 0; k < 6; ++k) {
            const float d1 = attr[1][k] - attr[0][k], d2 = attr[2][k] - attr[0][k];
            // The slopes solve the two edge equations for x and y. With corners (0,0), (10,0),
            // (0,10) and red 0, 100, 0 the divisor is 100, so red rises by 10 per pixel across and
            // by 0 down.
            dAdx[k] = (d1 * e2y - d2 * e1y) / (e1x * e2y - e2x * e1y);
            dAdy[k] = (d2 * e1x - d1 * e2x) / (e1x * e2y - e2x * e1y);
        }
        for (int y = y0; y < y1; ++y) {
            const float yc = y + 0.5f;
            // Each edge bounds x on this row: left edges from below, right edges from above.
            float lo = -1e30f, hi = 1e30f;
            bool empty = false;
            for (int k = 0; k < 3; ++k) {
                const DrawVertex& p = *v[k];
                const DrawVertex& q = *v[(k + 1) % 3];
                // edge(x) = A * x + C >= 0 inside
                const float A = -(q.position.y - p.position.y);
                const float C =
                    (q.position.x - p.position.x) * (yc - p.position.y) + (q.position.y - p.position.y) * p.position.x;
                // A horizontal edge gives no bound on x, so the sign of C alone decides the row.
                // When the centres lie exactly on it, its direction decides: a top edge keeps the
                // row and a bottom edge drops it, so triangles meeting there do not both draw it.
                if (A > 0)
                    lo = std::max(lo, -C / A);
                else if (A < 0)
                    hi = std::min(hi, -C / A);
                else if (C < 0 || (C == 0 && q.position.x < p.position.x))
                    empty = true;
            }
            if (empty) continue;
            // A centre exactly on the left bound is drawn and one on the right bound is not. For
            // corners (0,0), (10,0), (0,10) the first row has bounds 0 and 9.5, giving pixels 0 to
            // 8. The limits of 1e9 keep the conversion to int in range.
            const int xa = std::max(clip.x0, static_cast<int>(std::ceil(std::max(lo, -1e9f) - 0.5f)));
            const int xb = std::min(clip.x1, static_cast<int>(std::ceil(std::min(hi, 1e9f) - 0.5f)));
            if (xa >= xb) continue;
            // Fixed point, 16 fraction bits, stepped along the span.
            int32_t val[6], step[6];
            for (int k = 0; k < 6; ++k) {
                const float at0 = attr[0][k] + dAdx[k] * (xa + 0.5f - x0) + dAdy[k] * (yc - yv0);
                // Values are taken at the centre of the first pixel. The clamp keeps them within
                // 32 bits: 30000 * 65536 is 1,966,080,000, below the limit of 2,147,483,647.
                val[k] = static_cast<int32_t>(std::lround(std::clamp(at0, -30000.0f, 30000.0f) * 65536.0f));
                step[k] = static_cast<int32_t>(std::lround(std::clamp(dAdx[k], -30000.0f, 30000.0f) * 65536.0f));
            }
            std::uint8_t* dst = &target.rgba[(static_cast<std::size_t>(y) * target.width + xa) * 4];
            if (tex && step[2] == 0 && step[3] == 0 && step[4] == 0 && step[5] == 0) {
                // One colour along the span (a sprite's): worked out once; white leaves texels as they are.
                const unsigned ca = static_cast<unsigned>(std::clamp(val[5] >> 16, 0, 255));
                const unsigned tr = div255(static_cast<unsigned>(std::clamp(val[2] >> 16, 0, 255)) * ca);
                const unsigned tg = div255(static_cast<unsigned>(std::clamp(val[3] >> 16, 0, 255)) * ca);
                const unsigned tb = div255(static_cast<unsigned>(std::clamp(val[4] >> 16, 0, 255)) * ca);
                const bool white = tr == 255 && tg == 255 && tb == 255 && ca == 255;
                // Passing alpha 255 makes blendPixel store the premultiplied colour unchanged, so
                // a partly clear texel looks as if laid over black.
                const bool replace = c.blend == BlendMode::None;
                for (int x = xa; x < xb; ++x, dst += 4) {
                    // The nearest texel is taken by dropping the fraction. The clamp is needed
                    // because rounding, or coordinates outside 0 to 1, can step past the texture's
                    // edge.
                    const int tx = std::clamp(val[0] >> 16, 0, tex->width - 1);
                    const int ty = std::clamp(val[1] >> 16, 0, tex->height - 1);
                    const std::uint8_t* t = &tex->rgba[(static_cast<std::size_t>(ty) * tex->width + tx) * 4];
                    if (white)
                        blendPixel(dst, t[0], t[1], t[2], replace ? 255 : t[3]);
                    else
                        blendPixel(dst, div255(t[0] * tr), div255(t[1] * tg), div255(t[2] * tb),
                                   replace ? 255 : div255(t[3] * ca));
                    val[0] += step[0];
                    val[1] += step[1];
                }
                continue;
            }
            for (int x = xa; x < xb; ++x, dst += 4) {
                const unsigned cr = static_cast<unsigned>(std::clamp(val[2] >> 16, 0, 255));
                const unsigned cg = static_cast<unsigned>(std::clamp(val[3] >> 16, 0, 255));
                const unsigned cb = static_cast<unsigned>(std::clamp(val[4] >> 16, 0, 255));
                const unsigned ca = static_cast<unsigned>(std::clamp(val[5] >> 16, 0, 255));
                // Here the colour changes along the span, so it is interpolated first and
                // multiplied by alpha at each pixel, before the premultiplied texel is applied.
                unsigned r = div255(cr * ca), g = div255(cg * ca), b = div255(cb * ca), a = ca;
                if (tex) {
                    const int tx = std::clamp(val[0] >> 16, 0, tex->width - 1);
                    const int ty = std::clamp(val[1] >> 16, 0, tex->height - 1);
                    const std::uint8_t* s = &tex->rgba[(static_cast<std::size_t>(ty) * tex->width + tx) * 4];
                    r = div255(s[0] * r);
                    g = div255(s[1] * g);
                    b = div255(s[2] * b);
                    a = div255(s[3] * a);
                }
                if (c.blend == BlendMode::None) a = 255;
                blendPixel(dst, r, g, b, a);
                for (int k = 0; k < 6; ++k) val[k] += step[k];
            }
        }
    }
}

Image paintDrawList(const DrawList& list, int width, int height) {
    // Each thread keeps its own painter from call to call: sprite copies made for one picture can
    // serve the next, and two threads never touch the same caches or flags.
    thread_local SoftwarePainter painter;
    return painter.paintPicture(list, width, height, Rgba8{0, 0, 0, 255});
}

}  // namespace engine
