#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/ImageScale.h"

using namespace engine;

namespace {

// A picture of many colours and alphas, clear in places.
Image noise(int w, int h) {
    Image img(w, h);
    unsigned seed = 12345;
    for (auto& b : img.rgba) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<std::uint8_t>(seed >> 16);
    }
    for (int i = 0; i < w * h; i += 7) img.rgba[static_cast<std::size_t>(i) * 4 + 3] = 0;
    for (int i = 3; i < w * h; i += 5) img.rgba[static_cast<std::size_t>(i) * 4 + 3] = 255;
    return img;
}

// One destination pixel at a time, straight from the definition: a tent filter one destination
// pixel wide (at least one source pixel) over premultiplied values, rows first, then columns.
std::vector<float> weightsFor(int src, int dst, int i, int* first) {
    const float scale = static_cast<float>(src) / dst;
    const float radius = std::max(1.0f, scale);
    const float centre = (i + 0.5f) * scale - 0.5f;
    const int lo = std::max(0, static_cast<int>(std::floor(centre - radius)) + 1);
    const int hi = std::min(src - 1, static_cast<int>(std::ceil(centre + radius)) - 1);
    std::vector<float> w;
    float total = 0;
    for (int s = lo; s <= hi; ++s) {
        w.push_back(std::max(0.0f, 1 - std::abs(s - centre) / radius));
        total += w.back();
    }
    *first = lo;
    if (hi < lo || total <= 0) {
        *first = std::clamp(static_cast<int>(std::lround(centre)), 0, src - 1);
        return {1.0f};
    }
    for (float& v : w) v /= total;
    return w;
}

Image reference(const Image& src, Region r, int w, int h, bool flipX, bool flipY, bool premultiplied) {
    const int sw = r.w, sh = r.h;
    auto pre = [&](int x, int y, int c) {
        const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(r.y + y) * src.width + r.x + x) * 4];
        return c == 3 ? static_cast<float>(p[3]) : p[c] * (p[3] / 255.0f);
    };
    Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int fx = 0, fy = 0;
            const std::vector<float> wx = weightsFor(sw, w, x, &fx), wy = weightsFor(sh, h, y, &fy);
            float acc[4] = {0, 0, 0, 0};
            for (std::size_t j = 0; j < wy.size(); ++j) {
                float row[4] = {0, 0, 0, 0};
                for (std::size_t i = 0; i < wx.size(); ++i)
                    for (int c = 0; c < 4; ++c)
                        row[c] += pre(fx + static_cast<int>(i), fy + static_cast<int>(j), c) * wx[i];
                for (int c = 0; c < 4; ++c) acc[c] += row[c] * wy[j];
            }
            std::uint8_t* o =
                &out.rgba[(static_cast<std::size_t>(flipY ? h - 1 - y : y) * w + (flipX ? w - 1 - x : x)) * 4];
            const float a = std::clamp(acc[3], 0.0f, 255.0f);
            o[3] = static_cast<std::uint8_t>(std::lround(a));
            for (int c = 0; c < 3; ++c) {
                float v = acc[c];
                if (!premultiplied) v = a > 0 ? v * 255.0f / a : 0;
                o[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    return out;
}

}  // namespace

// Growing, shrinking, one axis each way, mirrored, a region inside the picture, straight and
// premultiplied: every byte as the per-pixel definition gives it.
TEST(ImageScale, ResamplingMatchesThePerPixelFilterToTheByte) {
    const Image src = noise(37, 29);
    struct Case {
        Region region;
        int w, h;
        bool flipX, flipY;
    };
    const Case cases[] = {
        {{0, 0, 37, 29}, 150, 121, false, false},  // growing
        {{0, 0, 37, 29}, 11, 7, false, false},     // shrinking
        {{0, 0, 37, 29}, 80, 9, true, false},      // wider, shorter, mirrored
        {{5, 3, 20, 17}, 33, 33, false, true},     // a region, flipped upside down
        {{2, 2, 9, 9}, 9, 9, true, true},          // its own size
        {{0, 0, 37, 29}, 1, 1, false, false},
    };
    for (const Case& c : cases)
        for (bool premultiplied : {false, true}) {
            const Image got = resampleRegion(src, c.region, c.w, c.h, c.flipX, c.flipY, premultiplied);
            const Image want = reference(src, c.region, c.w, c.h, c.flipX, c.flipY, premultiplied);
            ASSERT_EQ(got.width, c.w);
            ASSERT_EQ(got.height, c.h);
            int wrong = 0;
            for (std::size_t i = 0; i < want.rgba.size(); ++i) wrong += got.rgba[i] != want.rgba[i];
            EXPECT_EQ(wrong, 0) << c.w << "x" << c.h << " from " << c.region.w << "x" << c.region.h
                                << (premultiplied ? " premultiplied" : " straight");
        }
}

// Windows of a result, tiled over it and at odd places (at the edges, past them, one pixel),
// growing and shrinking, mirrored or not: each holds the bytes of the whole result there.
TEST(ImageScale, AWindowHoldsTheWholeResultsBytes) {
    const Image src = noise(61, 47);
    struct Case {
        Region region;
        int w, h;
        bool flipX, flipY;
    };
    const Case cases[] = {
        {{0, 0, 61, 47}, 203, 171, false, false},  // growing
        {{0, 0, 61, 47}, 23, 19, true, false},     // shrinking, mirrored
        {{7, 5, 40, 30}, 97, 13, false, true},     // a region, wider and shorter, upside down
        {{3, 2, 50, 41}, 50, 41, true, true},      // its own size
    };
    for (const Case& c : cases)
        for (bool premultiplied : {false, true}) {
            const Image whole = resampleRegion(src, c.region, c.w, c.h, c.flipX, c.flipY, premultiplied);
            std::vector<Region> windows{{c.w - 1, c.h - 1, 1, 1}, {-5, -5, 9, 8}, {c.w / 3, 1, c.w, c.h / 2}};
            for (int y = 0; y < c.h; y += 32)
                for (int x = 0; x < c.w; x += 32) windows.push_back({x, y, 32, 32});
            for (const Region& r : windows) {
                const Image got = resampleWindow(src, c.region, c.w, c.h, c.flipX, c.flipY, premultiplied, r);
                const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
                const int ww = std::min(r.x + r.w, c.w) - x0, wh = std::min(r.y + r.h, c.h) - y0;
                ASSERT_EQ(got.width, ww);
                ASSERT_EQ(got.height, wh);
                int wrong = 0;
                for (int y = 0; y < wh; ++y)
                    for (int x = 0; x < ww * 4; ++x)
                        wrong += got.rgba[static_cast<std::size_t>(y * ww * 4 + x)] !=
                                 whole.rgba[static_cast<std::size_t>(((y0 + y) * c.w + x0) * 4 + x)];
                EXPECT_EQ(wrong, 0) << "window " << r.x << "," << r.y << " " << r.w << "x" << r.h << " of " << c.w
                                    << "x" << c.h << (premultiplied ? " premultiplied" : " straight");
            }
            EXPECT_TRUE(
                resampleWindow(src, c.region, c.w, c.h, c.flipX, c.flipY, premultiplied, {c.w, 0, 5, 5}).empty());
        }
}
