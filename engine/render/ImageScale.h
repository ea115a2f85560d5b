#pragma once
// A region of a picture resampled to a size in whole pixels, premultiplied or not: what both
// painters keep of a sprite drawn upright, so that drawing it is a copy of pixels, not a
// filtered stretch each frame. Shrinking averages the pixels under each new one; growing
// interpolates between the nearest four (bilinear).
#include "engine/render/Image.h"

namespace engine {

struct Region {
    int x = 0, y = 0, w = 0, h = 0;  // pixels of the source, rows from the top
    bool operator==(const Region&) const = default;
    auto operator<=>(const Region&) const = default;  // NOLINT(modernize-use-nullptr): a tidy false positive
};

// The region (clamped to the image) at w x h, mirrored by flipX / flipY; `premultiplied`
// gives colour channels multiplied by alpha. An empty image for an empty region or size.
Image resampleRegion(const Image& src, Region region, int w, int h, bool flipX, bool flipY, bool premultiplied);

// The part `window` (in pixels of the w x h result, rows from the top; cut to it) of what
// resampleRegion gives, to the byte, made from the source pixels it needs: a large picture
// can then be kept as tiles made when they are drawn. An empty image where nothing is left.
Image resampleWindow(const Image& src, Region region, int w, int h, bool flipX, bool flipY, bool premultiplied,
                     Region window);

// The whole image with premultiplied colour channels.
Image premultiply(const Image& src);

}  // namespace engine
