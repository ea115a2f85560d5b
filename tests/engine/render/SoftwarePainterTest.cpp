#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/DrawList.h"
#include "engine/render/SoftwarePainter.h"

using namespace engine;

namespace {

unsigned div255(unsigned x) {
    return (x * 2 + 255) / 510;  // x / 255 rounded half up
}

// A sprite whose rows have clear margins of different widths, with clear, partly clear and
// opaque pixels of many colours in between.
std::shared_ptr<const Image> marginSprite(int w, int h) {
    auto img = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = y % 5; x < w - (y * 3) % 7; ++x) {
            std::uint8_t* p = &img->rgba[(y * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(x * 5 + y * 53);
            p[2] = static_cast<std::uint8_t>(200 - x * 7);
            p[3] = static_cast<std::uint8_t>((x + y) % 4 == 0 ? 255 : (x * 29 + y * 17) % 256);
        }
    return img;
}

}  // namespace

// An upright sprite drawn at its own size is the per-pixel source-over of its premultiplied
// texels times the tint, to the last bit: white, a fade (one factor for every channel) and a
// colour, cut by a clip through the rows' clear margins.
TEST(SoftwarePainter, UprightSpritesBlendExactlyWithEveryKindOfTint) {
    constexpr int kW = 24, kH = 20, kSize = 32;
    const auto sprite = marginSprite(kW, kH);
    const Rgba8 tints[] = {{255, 255, 255, 255}, {255, 255, 255, 140}, {255, 128, 40, 200}, {90, 200, 255, 255}};
    const ClipRect clip{5, 0, 20, 32};
    for (const Rgba8& tint : tints) {
        DrawList list;
        list.clear({30, 60, 90, 255});
        const Vec2 tl{4, 6}, br{4 + kW, 6 + kH};
        const DrawVertex v[4] = {
            {tl, tint, {0, 0}}, {{br.x, tl.y}, tint, {1, 0}}, {br, tint, {1, 1}}, {{tl.x, br.y}, tint, {0, 1}}};
        list.quad(sprite, BlendMode::Alpha, &clip, v);
        Image img(kSize, kSize, Color::black());
        SoftwarePainter painter;
        painter.paint(list, img);
        painter.paint(list, img);  // the second time from the kept copy
        const unsigned t[4] = {div255(tint.r * tint.a), div255(tint.g * tint.a), div255(tint.b * tint.a), tint.a};
        int wrong = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                unsigned want[3] = {30, 60, 90};
                const int sx = x - 4, sy = y - 6;
                if (sx >= 0 && sy >= 0 && sx < kW && sy < kH && x >= clip.x && x < clip.x + clip.w) {
                    const std::uint8_t* p = &sprite->rgba[(sy * kW + sx) * 4];
                    const float alpha = p[3] / 255.0f;
                    unsigned s[4];
                    for (int c = 0; c < 3; ++c) s[c] = static_cast<unsigned>(std::lround(p[c] * alpha));
                    s[3] = p[3];
                    for (int c = 0; c < 4; ++c) s[c] = div255(s[c] * t[c]);
                    for (int c = 0; c < 3; ++c) want[c] = s[c] + div255(want[c] * (255 - s[3]));
                }
                const std::uint8_t* got = &img.rgba[(y * kSize + x) * 4];
                wrong += got[0] != want[0] || got[1] != want[1] || got[2] != want[2] || got[3] != 255;
            }
        EXPECT_EQ(wrong, 0) << "tint " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b) << "," << int(tint.a);
    }
}
