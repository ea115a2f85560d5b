#pragma once
// A colour as four 8-bit channels, as colour pickers and data files give it.
#include <cstdint>

#include "engine/math.h"

namespace engine {

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    // Each channel divided by 255, alpha included.
    constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace engine
