#pragma once
// A colour as four 8-bit channels, as colour pickers and data files give it.
#include <cstdint>

#include "engine/math.h"

namespace engine {

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    // Each channel divided by 255, alpha included.
    constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
    // Each channel clamped to 0..1 and rounded to the nearest 255th.
    static Color32 from(Color c) {
        auto byte = [](float v) { return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); };
        return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
    }
};

}  // namespace engine
