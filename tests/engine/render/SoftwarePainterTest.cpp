#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/render/DrawList.h"
#include "engine/render/SoftwarePainter.h"

using namespace engine;

namespace {

unsigned div255(unsigned x) {
    return (x * 2 + 255) / 510;  // x / 255 rounded half up
}

// A sprite whose rows have clear margins of different widths, with clear, partly clear and
// opaque pixels of many colours in between: scattered on some rows, in long opaque and clear
// stretches on others.
std::shared_ptr<const Image> marginSprite(int w, int h) {
    auto img = std::make_shared<Image>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = y % 5; x < w - (y * 3) % 7; ++x) {
            std::uint8_t* p = &img->rgba[(y * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(x * 5 + y * 53);
            p[2] = static_cast<std::uint8_t>(200 - x * 7);
            const int band = (x + y * 5) % 24;
            if (y % 3 == 0 || band >= 21 || (band >= 10 && band < 12))
                p[3] = static_cast<std::uint8_t>((x + y) % 4 == 0 ? 255 : (x * 29 + y * 17) % 256);
            else
                p[3] = band < 10 ? 255 : 0;
        }
    return img;
}

}  // namespace

// An upright sprite drawn at its own size is the per-pixel source-over of its premultiplied
// texels times the tint, to the last bit: white, a fade (one factor for every channel) and a
// colour, cut by a clip through the rows' clear margins and runs.
TEST(SoftwarePainter, UprightSpritesBlendExactlyWithEveryKindOfTint) {
    constexpr int kW = 48, kH = 20, kSize = 56;
    const auto sprite = marginSprite(kW, kH);
    const Rgba8 tints[] = {{255, 255, 255, 255}, {255, 255, 255, 140}, {255, 128, 40, 200}, {90, 200, 255, 255}};
    const ClipRect clip{5, 0, 41, kSize};
    for (const Rgba8& tint : tints) {
        DrawList list;
        list.clear({30, 60, 90, 255});
        const Vec2 tl{4, 6}, br{4 + kW, 6 + kH};
        const DrawVertex v[4] = {
            {tl, tint, {0, 0}}, {{br.x, tl.y}, tint, {1, 0}}, {br, tint, {1, 1}}, {{tl.x, br.y}, tint, {0, 1}}};
        list.quad(sprite, BlendMode::Alpha, &clip, v);
        SoftwarePainter painter;
        // Tinted pixel by pixel, then with the tint kept applied (made, then reused).
        for (int pass = 0; pass < 3; ++pass) {
            Image img(kSize, kSize, Color::black());
            painter.paint(list, img);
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
            EXPECT_EQ(wrong, 0) << "tint " << int(tint.r) << "," << int(tint.g) << "," << int(tint.b) << ","
                                << int(tint.a) << " pass " << pass;
        }
    }
}

namespace {

void quad(DrawList& list, const std::shared_ptr<const Image>& tex, Rgba8 colour, float x0, float y0, float x1, float y1,
          const ClipRect* clip = nullptr, BlendMode blend = BlendMode::Alpha) {
    const DrawVertex v[4] = {
        {{x0, y0}, colour, {0, 0}}, {{x1, y0}, colour, {1, 0}}, {{x1, y1}, colour, {1, 1}}, {{x0, y1}, colour, {0, 1}}};
    list.quad(tex, blend, clip, v);
}

std::shared_ptr<const Image> solid(int w, int h, bool hole) {
    auto img = std::make_shared<Image>(w, h, Color::rgb8(40, 160, 90));
    if (hole) img->rgba[(static_cast<std::size_t>(h / 2) * w + w / 2) * 4 + 3] = 0;
    return img;
}

// The list painted one command at a time: nothing can hide what no later command is drawn over.
Image oneByOne(const DrawList& list, int w, int h) {
    Image img(w, h, Color::black()), scratch(w, h, Color::black());
    SoftwarePainter painter;
    for (std::size_t i = 0; i < list.commands().size(); ++i) {
        DrawList one;
        one.append(list, i, i + 1);
        painter.paint(one, scratch);  // kept copies made first, as for the whole list
        painter.paint(one, scratch);
        painter.paint(one, img);
    }
    return img;
}

}  // namespace

// What a later opaque rectangle covers is skipped, and nothing else: a cover that is not opaque
// (a fade, a sprite with a hole, a translucent fill), one clipped to less than what it would hide,
// or one that leaves part of an earlier command out never hides it. Each list is painted three
// times (so sprites are kept at their size and their opacity is known) and must match the same
// commands painted one at a time.
TEST(SoftwarePainter, OnlyWhatALaterOpaqueRectangleWhollyCoversIsSkipped) {
    constexpr int kW = 40, kH = 30;
    const auto under = marginSprite(24, 20);
    const auto opaque = solid(16, 16, false), holed = solid(16, 16, true);
    const ClipRect left{0, 0, 20, 30}, inner{6, 4, 30, 20};
    struct Case {
        const char* name;
        std::function<void(DrawList&)> cover;
    };
    const Case cases[] = {
        {"opaque fill over all",
         [](DrawList& l) {
             quad(l, nullptr, {9, 20, 200, 255}, 0, 0, kW, kH);
         }},
        {"clear over all",
         [](DrawList& l) {
             l.clear({9, 20, 200, 255});
         }},
        {"clear clipped to the left",
         [&](DrawList& l) {
             l.clear({9, 20, 200, 255}, &left);
         }},
        {"translucent fill",
         [](DrawList& l) {
             quad(l, nullptr, {9, 20, 200, 254}, 0, 0, kW, kH);
         }},
        {"fill clipped inside",
         [&](DrawList& l) {
             quad(l, nullptr, {9, 20, 200, 255}, 0, 0, kW, kH, &inner);
         }},
        {"fill not blended",
         [](DrawList& l) {
             quad(l, nullptr, {9, 20, 200, 10}, 0, 0, kW, kH, nullptr, BlendMode::None);
         }},
        {"opaque sprite over all",
         [&](DrawList& l) {
             quad(l, opaque, {255, 255, 255, 255}, 0, 0, kW, kH);
         }},
        {"tinted opaque sprite",
         [&](DrawList& l) {
             quad(l, opaque, {200, 90, 255, 255}, 0, 0, kW, kH);
         }},
        {"faded opaque sprite",
         [&](DrawList& l) {
             quad(l, opaque, {255, 255, 255, 200}, 0, 0, kW, kH);
         }},
        {"sprite with a hole",
         [&](DrawList& l) {
             quad(l, holed, {255, 255, 255, 255}, 0, 0, kW, kH);
         }},
        {"sprite covering part",
         [&](DrawList& l) {
             quad(l, opaque, {255, 255, 255, 255}, 0, 0, 20, kH);
         }},
    };
    for (const Case& c : cases) {
        DrawList list;
        list.clear({30, 60, 90, 255});
        quad(list, under, {255, 255, 255, 255}, 4, 5, 28, 25);
        quad(list, nullptr, {250, 10, 10, 128}, 10, 2, 38, 12);
        list.text({"Hi", 12, false, 0, 0, {20, 10}, {2, 2}, {1, 0}, {0, 1}}, {255, 255, 0, 255}, nullptr);
        c.cover(list);
        quad(list, under, {255, 255, 255, 160}, 20, 10, 44, 30);  // after the cover: always drawn
        const Image want = oneByOne(list, kW, kH);
        SoftwarePainter painter;
        for (int pass = 0; pass < 3; ++pass) {
            Image img(kW, kH, Color::black());
            painter.paint(list, img);
            int wrong = 0;
            for (std::size_t i = 0; i < img.rgba.size(); ++i) wrong += img.rgba[i] != want.rgba[i];
            EXPECT_EQ(wrong, 0) << c.name << ", pass " << pass;
        }
    }
}

// A picture made for a capture is opaque black where the list draws nothing, and wholly the
// list's where it covers it all (the picture is then not filled first, or is made from the
// rows of the sprite that covers it: cut where it passes the picture's edges, with what is
// drawn over it after).
TEST(SoftwarePainter, CapturesAreOpaqueWhetherOrNotTheListCoversThemAll) {
    {
        auto rows = std::make_shared<Image>(23, 19);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 23; ++x) rows->setPixel(x, y, Color::rgb8(x * 11, y * 13, (x * y) % 256));
        DrawList wide;
        quad(wide, rows, {255, 255, 255, 255}, -7, -5, 27, 31);  // past every edge of a 20x26 picture
        quad(wide, marginSprite(12, 9), {255, 255, 255, 200}, 3, 4, 15, 13);
        Image want(20, 26, Color::black());
        SoftwarePainter reference;
        for (int pass = 0; pass < 3; ++pass) {
            reference.paint(wide, want);
            const Image got = paintDrawList(wide, 20, 26);
            int wrong = 0;
            for (std::size_t i = 0; i < want.rgba.size(); ++i) wrong += got.rgba[i] != want.rgba[i];
            EXPECT_EQ(wrong, 0) << "a sprite past the edges, pass " << pass;
        }
    }

    const auto opaque = solid(16, 16, false);
    DrawList part, all;
    quad(part, nullptr, {200, 100, 50, 255}, 0, 0, 10, 20);
    quad(all, opaque, {255, 255, 255, 255}, 0, 0, 20, 20);
    for (int pass = 0; pass < 2; ++pass) {  // the second time the sprite is known to be opaque
        const Image a = paintDrawList(part, 20, 20), b = paintDrawList(all, 20, 20);
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const std::uint8_t* p = &a.rgba[(y * 20 + x) * 4];
                const std::uint8_t* q = &b.rgba[(y * 20 + x) * 4];
                const bool left = x < 10;
                wrong += p[0] != (left ? 200 : 0) || p[1] != (left ? 100 : 0) || p[2] != (left ? 50 : 0) || p[3] != 255;
                wrong += q[0] != 40 || q[1] != 160 || q[2] != 90 || q[3] != 255;
            }
        EXPECT_EQ(wrong, 0) << "pass " << pass;
    }
}
