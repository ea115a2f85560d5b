#pragma once
// Paints a draw list into a picture on the CPU: what the window would show, for headless
// screenshots and pixel tests. Upright sprites are drawn from premultiplied copies resampled to
// their drawn size, row by row in runs: opaque runs are copied, partly clear ones blended in
// integer lanes (SpanBlend.h), clear ones skipped; a tint asked for twice running is kept
// applied in a copy. Other triangles are filled span by span with fixed-point texture
// coordinates and colours. Text runs are rendered with the window's fonts (TextRaster.h).
// Memory: resampled copies (with their runs and tinted copies) and whole premultiplied
// textures are two caches, each bounded by `cacheBytes` (by default three pictures' worth).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/ImageCache.h"
#include "engine/render/TextRaster.h"

namespace engine {

class SoftwarePainter {
public:
    // `cacheBytes`: the bound on kept copies; 0 sizes it by the picture (three pictures' worth).
    explicit SoftwarePainter(std::size_t cacheBytes = 0) : fixedCapacity_(cacheBytes) {}

    // Paints `list` over `target` (its pixels are the picture: list coordinates are its pixels).
    // With a `ground`, the picture is first filled with that opaque colour, unless the list
    // covers all of it with opaque pixels. Commands whose pixels a later opaque rectangle (a
    // clear, a filled or opaque upright quad) wholly hides are skipped.
    void paint(const DrawList& list, Image& target, const Rgba8* ground = nullptr);
    // A new width x height picture of `list` painted over `ground` (opaque), opaque itself.
    // When the list's first pixels are an opaque sprite over all of it, the picture is made
    // from that sprite's rows, not filled first.
    Image paintPicture(const DrawList& list, int width, int height, Rgba8 ground);

    std::size_t cacheBytes() const { return scaled_.bytes() + whole_.bytes(); }

    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // half-open, in picture pixels
        bool empty() const { return x0 >= x1 || y0 >= y1; }
        bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
    };

private:
    // The pixels command `c` may change; nullopt when only drawing it tells.
    static std::optional<Box> bounds(const DrawList& list, const DrawCommand& c, const Image& target);
    // The rectangle `c` wholly covers with opaque pixels, if any.
    std::optional<Box> opaqueCover(const DrawList& list, const DrawCommand& c, const Image& target);
    // Marks the commands hidden by later covers; true when a cover spans the whole picture.
    bool findHidden(const DrawList& list, const Image& target);
    // Prepares the caches and finds the hidden commands; true when a cover spans the picture.
    bool begin(const DrawList& list, const Image& target);
    void drawFrom(const DrawList& list, std::size_t first, Image& target);
    // Makes the pixels of `target` (none yet) from the rows of the upright sprite `c` when it
    // covers all of it with opaque pixels, as drawing it would; false, making nothing, if not.
    bool pixelsFromCover(const DrawList& list, const DrawCommand& c, Image& target);
    void triangles(const DrawList& list, const DrawCommand& c, Image& target);
    bool uprightQuad(const DrawList& list, const DrawCommand& c, std::uint32_t at, Image& target);
    const Image* premultiplied(const std::shared_ptr<const Image>& image);
    void text(const DrawList& list, const DrawCommand& c, Image& target);

    std::size_t fixedCapacity_;
    std::size_t usedThisPaint_ = 0;  // bytes of kept copies this picture draws
    struct Run {
        std::int32_t x0, x1;  // columns of a row
        bool copy;            // every pixel opaque
    };
    struct Scaled {
        Image image;
        bool opaque = false;             // every pixel has full alpha
        bool colourWithinAlpha = false;  // no colour channel above its pixel's alpha
        // The rows' runs of pixels that are not clear, row by row: row y's are
        // runs[rowStart[y], rowStart[y + 1]).
        std::vector<Run> runs;
        std::vector<std::uint32_t> rowStart;
        // The tint last asked for, and a copy with one tint applied (kept when a tint is asked
        // for twice running; it counts in the bound).
        Rgba8 lastTint, tintedBy;
        bool hasLastTint = false, hasTinted = false;
        Image tinted;
        std::size_t bytes() const;  // what it holds, as counted in the bound
    };
    static Scaled scaledSprite(Image made);
    // An upright quad on the picture: the pixels it spans, those of them its clip lets it draw
    // (`box`), its colour, and what its sprite at the drawn size is kept by.
    struct Placed {
        int x0 = 0, y0 = 0, w = 0, h = 0;
        Box box;
        Rgba8 colour;
        ImageCache<Scaled>::Key key;
    };
    static std::optional<Placed> place(const DrawList& list, const DrawCommand& c, std::uint32_t at,
                                       const Image& target);
    ImageCache<Scaled> scaled_{0};
    ImageCache<Image> whole_{0};
    std::vector<bool> hidden_, cover_;  // per command of the list being painted
    bool mustKeep_ = false;             // the command drawn is a cover: its copy is kept whatever the bound
    TextRaster text_;
    DrawList textQuad_;  // the run being drawn, as a quad
};

// The list painted over a width x height picture cleared to opaque black, by a painter kept per
// thread (its cache lives on between calls).
Image paintDrawList(const DrawList& list, int width, int height);

}  // namespace engine
