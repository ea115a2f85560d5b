// The window's painter and the software painter on the same draw lists: SDL's own software
// renderer drawing into a surface (no display needed) against the engine's software painter.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/render/DrawList.h"
#include "engine/render/SoftwarePainter.h"
#include "platform/sdl/SdlDraw.h"

using namespace engine;

namespace {

constexpr int kSize = 64;

struct Surface {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::TextRenderer> text;
    std::unique_ptr<sdl::Painter> painter;

    Surface() {
        TTF_Init();
        surface = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        text = std::make_unique<sdl::TextRenderer>(renderer, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "");
        painter = std::make_unique<sdl::Painter>(renderer, *text);
    }
    ~Surface() {
        painter.reset();
        text.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        TTF_Quit();
    }
    // Paints twice (upright quads are kept at their size from the second frame on), then reads.
    Image paint(const DrawList& list) {
        painter->paint(list, kSize, kSize);
        painter->paint(list, kSize, kSize);
        SDL_RenderFlush(renderer);
        Image img(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
                std::uint8_t* q = &img.rgba[(y * kSize + x) * 4];
                q[0] = (p >> 16) & 255;
                q[1] = (p >> 8) & 255;
                q[2] = p & 255;
                q[3] = 255;
            }
        return img;
    }
};

int channelDiff(const Image& a, const Image& b, int x, int y) {
    const std::uint8_t* p = &a.rgba[(y * a.width + x) * 4];
    const std::uint8_t* q = &b.rgba[(y * b.width + x) * 4];
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

// The share of pixels that differ by more than `tolerance` in a channel.
double differing(const Image& a, const Image& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) n += channelDiff(a, b, x, y) > tolerance;
    return static_cast<double>(n) / (a.width * a.height);
}

Rgba8 rgb(int r, int g, int b, int a = 255) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a)};
}

std::shared_ptr<const Image> checker() {
    auto img = std::make_shared<Image>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img->setPixel(x, y, (x / 4 + y / 4) % 2 ? Color{1, 0.5f, 0, 1} : Color{0, 0.25f, 1, 0.5f});
    return img;
}

void quad(DrawList& l, std::shared_ptr<const Image> tex, Vec2 tl, Vec2 br, Rgba8 c, const ClipRect* clip = nullptr) {
    const DrawVertex v[4] = {{tl, c, {0, 0}}, {{br.x, tl.y}, c, {1, 0}}, {br, c, {1, 1}}, {{tl.x, br.y}, c, {0, 1}}};
    l.quad(tex, BlendMode::Alpha, clip, v);
}

Color at(const Image& img, int x, int y) {
    return img.pixel(x, y);
}

bool near(Color a, Color b, float tol = 3 / 255.0f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST(Painters, AgreeOnTrianglesTexturesClipsAndBlending) {
    struct Case {
        const char* name;
        void (*build)(DrawList&);
        double allowed;  // share of pixels that may differ (edges of turned triangles)
    };
    const Case cases[] = {
        {"a clear, then a gradient triangle",
         [](DrawList& l) {
             l.clear(rgb(10, 20, 30));
             const DrawVertex v[3] = {
                 {{4, 4}, rgb(255, 0, 0), {}}, {{60, 10}, rgb(0, 255, 0), {}}, {{20, 60}, rgb(0, 0, 255), {}}};
             const int i[3] = {0, 1, 2};
             l.triangles(nullptr, BlendMode::Alpha, nullptr, v, 3, i, 3);
         },
         0.06},
        {"an upright texture, shrunk and grown, tinted",
         [](DrawList& l) {
             l.clear(rgb(0, 0, 0));
             quad(l, checker(), {2, 2}, {30, 30}, rgb(255, 255, 255));
             quad(l, checker(), {34, 6}, {39, 11}, rgb(255, 128, 255));
             quad(l, checker(), {8, 36}, {60, 60}, rgb(255, 255, 255, 160));
         },
         0.01},
        {"clipped and half-transparent fills over a fill",
         [](DrawList& l) {
             l.clear(rgb(255, 255, 255));
             const ClipRect clip{10, 10, 20, 40};
             quad(l, nullptr, {0, 0}, {64, 64}, rgb(200, 0, 0), &clip);
             quad(l, nullptr, {20, 20}, {50, 50}, rgb(0, 0, 255, 128));
             const ClipRect corner{56, 0, 8, 8};
             l.clear(rgb(0, 255, 0), &corner);
         },
         0.0},
        {"a turned texture",
         [](DrawList& l) {
             l.clear(rgb(0, 0, 0));
             const Rgba8 w = rgb(255, 255, 255);
             const DrawVertex v[4] = {
                 {{32, 4}, w, {0, 0}}, {{60, 32}, w, {1, 0}}, {{32, 60}, w, {1, 1}}, {{4, 32}, w, {0, 1}}};
             l.quad(checker(), BlendMode::Alpha, nullptr, v);
         },
         0.08},
    };
    Surface sdl;
    for (const Case& c : cases) {
        DrawList list;
        c.build(list);
        const Image window = sdl.paint(list);
        Image soft(kSize, kSize, Color::black());
        SoftwarePainter().paint(list, soft);
        EXPECT_LE(differing(window, soft, 24), c.allowed) << c.name;
    }
}

TEST(Painters, SoftwarePainterPixels) {
    DrawList l;
    l.clear(rgb(0, 0, 255));
    const ClipRect clip{0, 0, 32, 64};
    quad(l, nullptr, {16, 16}, {48, 48}, rgb(255, 0, 0, 128), &clip);  // half red over blue, left half only
    quad(l, nullptr, {0, 56}, {8, 64}, rgb(0, 255, 0));
    Image img(kSize, kSize, Color::black());
    SoftwarePainter().paint(l, img);
    EXPECT_TRUE(near(at(img, 20, 20), {128 / 255.0f, 0, 127 / 255.0f, 1}));
    EXPECT_TRUE(near(at(img, 40, 20), {0, 0, 1, 1})) << "outside the clip";
    EXPECT_TRUE(near(at(img, 4, 60), {0, 1, 0, 1}));
    EXPECT_TRUE(near(at(img, 8, 60), {0, 0, 1, 1})) << "the right edge is left out";
    EXPECT_EQ(img.rgba[3], 255) << "the picture is opaque";
}

TEST(Painters, TextRunsSitInTheirBoxByAlignment) {
    Surface sdl;
    auto inkBounds = [&](int column, int row) {
        DrawList l;
        l.clear(rgb(0, 0, 0));
        TextRun run;
        run.text = "Hi";
        run.pixelSize = 16;
        run.column = column;
        run.row = row;
        run.origin = {4, 4};
        run.boxSize = {56, 56};
        l.text(run, rgb(255, 255, 255), nullptr);
        const Image img = sdl.paint(l);
        SDL_Rect box{kSize, kSize, -kSize, -kSize};
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (img.rgba[(y * kSize + x) * 4] > 128) {
                    box.x = std::min(box.x, x);
                    box.y = std::min(box.y, y);
                    box.w = std::max(box.w, x);
                    box.h = std::max(box.h, y);
                }
        // The software painter has no fonts: the run leaves the picture as it was.
        Image soft(kSize, kSize, Color::black());
        SoftwarePainter().paint(l, soft);
        EXPECT_EQ(differing(soft, Image(kSize, kSize, Color::black()), 0), 0);
        return box;  // x, y: the first inked column and row; w, h: the last
    };
    const SDL_Rect topLeft = inkBounds(0, 0), bottomRight = inkBounds(2, 2), centre = inkBounds(1, 1);
    ASSERT_LT(topLeft.x, kSize) << "the text was drawn";
    EXPECT_LT(topLeft.x, 10);
    EXPECT_LT(topLeft.y, 12);
    EXPECT_GT(bottomRight.w, 54);
    EXPECT_GT(bottomRight.h, 52);
    EXPECT_NEAR((centre.x + centre.w) / 2.0, 32, 3);
    EXPECT_NEAR((centre.y + centre.h) / 2.0, 32, 4);
}

}  // namespace
