#pragma once
// Paints a draw list into a picture on the CPU: what the window would show, for headless
// screenshots and pixel tests. Upright sprites are copied from copies resampled to their drawn
// size (kept in a bounded cache); other triangles are filled span by span with fixed-point
// texture coordinates and colours. Textures are kept premultiplied; the picture is opaque.
// Text runs are rendered with the window's fonts (TextRaster.h) and drawn as textured quads.
#include <cstddef>
#include <cstdint>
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
    void paint(const DrawList& list, Image& target);

    std::size_t cacheBytes() const { return scaled_.bytes() + whole_.bytes(); }

private:
    void triangles(const DrawList& list, const DrawCommand& c, Image& target);
    bool uprightQuad(const DrawList& list, const DrawCommand& c, std::uint32_t at, Image& target);
    const Image* premultiplied(const std::shared_ptr<const Image>& image);
    void text(const DrawList& list, const DrawCommand& c, Image& target);

    std::size_t fixedCapacity_;
    std::size_t usedThisPaint_ = 0;  // bytes of kept copies this picture draws
    struct Scaled {
        Image image;
        bool opaque = false;  // every pixel has full alpha: rows are copied
        // Per row, the columns [first, end) outside which every pixel is clear.
        std::vector<std::int32_t> first, end;
    };
    ImageCache<Scaled> scaled_{0};
    ImageCache<Image> whole_{0};
    TextRaster text_;
    DrawList textQuad_;  // the run being drawn, as a quad
};

// The list painted over a width x height picture cleared to opaque black, by a painter kept per
// thread (its cache lives on between calls).
Image paintDrawList(const DrawList& list, int width, int height);

}  // namespace engine
