/*
 * Fills, reads, writes and blends pixels of an 8-bit RGBA picture, converting between bytes and
 * float colours. Pixel access tests contains first, which keeps the offset (y * width + x) * 4
 * inside rgba.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

std::uint8_t toByte(float v) {
    if (!(v > 0.0f)) return 0;  // also catches NaN
    if (v >= 1.0f) return 255;
    // Adding 0.5 before the cut rounds to nearest: 0.5 becomes 127.5, then 128.
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

}  // namespace

Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
}

Color Image::pixel(int x, int y) const {
    if (!contains(x, y)) return Color::clear();
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return Color::rgb8(p[0], p[1], p[2], p[3]);
}

void Image::setPixel(int x, int y, Color c) {
    if (!contains(x, y)) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

void Image::blend(int x, int y, Color c) {
    if (!contains(x, y)) return;
    const float sa = std::clamp(c.a, 0.0f, 1.0f);
    // std::clamp passes NaN through, and the negated test rejects it along with zero.
    if (!(sa > 0.0f)) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    if (sa >= 1.0f || p[3] == 0) {  // nothing shows through: the source as it is
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        p[3] = toByte(sa);
        return;
    }
    const float da = p[3] / 255.0f;
    // Dividing by oa turns the weighted sum back into straight alpha. With sa 0.75 over da 0.2, oa
    // is 0.8 and kd 0.05, so a channel of 1 over 0 gives 0.75 / 0.8, byte 239. As sa is above 0
    // here, so is oa.
    const float oa = sa + da * (1.0f - sa);
    const float kd = da * (1.0f - sa);
    auto mix = [&](float s, std::uint8_t d) {
        return toByte((std::clamp(s, 0.0f, 1.0f) * sa + (d / 255.0f) * kd) / oa);
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = toByte(oa);
}

}  // namespace engine
