#pragma once
// A picture to draw: a region of an image, with its size in scene units and its pivot.
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/render/Image.h"

namespace engine {

struct Sprite {
    std::string name;
    std::shared_ptr<const Image> image;
    Rect rect;                     // region of the image, in pixels (0,0 = top left)
    float pixelsPerUnit = 100.0f;  // pixels per scene unit
    Vec2 pivot{0.5f, 0.5f};        // fraction of the region, (0,0) = bottom left

    Vec2 sizeInUnits() const { return {rect.width / pixelsPerUnit, rect.height / pixelsPerUnit}; }

    // The box the sprite covers in its object's local units: its centre (from the pivot) and size.
    struct Bounds {
        Vec3 center, size;
    };
    Bounds bounds() const {
        const Vec2 s = sizeInUnits();
        return {{(0.5f - pivot.x) * s.x, (0.5f - pivot.y) * s.y, 0}, {s.x, s.y, 0}};
    }
};

}  // namespace engine
