// The window's painter and the software painter on the same draw lists: SDL's own software
// renderer drawing into a surface (no display needed) against the engine's software painter.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/render/DrawList.h"
#include "engine/render/SoftwarePainter.h"
#include "engine/render/TextRaster.h"
#include "platform/sdl/SdlDraw.h"

using namespace engine;

namespace {

constexpr int kSize = 64;
// Both painters load these same files, so differences in text come from the drawing, not from the
// font. They must be installed at these paths.
const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// SDL's software renderer drawing into a size x size surface, with the window's text renderer;
// the software painter is told to set text in the same files.
struct Surface {
    int size;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unique_ptr<sdl::TextRenderer> text;
    std::unique_ptr<sdl::Painter> painter;

    // Order matters: SDL_ttf has to be started before the text renderer opens its fonts, and the
    // painter needs both the renderer and the text renderer.
    explicit Surface(int size = kSize) : size(size) {
        TTF_Init();
        surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        text = std::make_unique<sdl::TextRenderer>(renderer, kRegular, kBold);
        painter = std::make_unique<sdl::Painter>(renderer, *text);
        // This setting reaches the software painter from outside any object, so the destructor
        // clears it again.
        useTextFonts(kRegular, kBold);
    }
    ~Surface() {
        useTextFonts("", "");
        // Taken down in reverse: the painter refers to the text renderer, both were made on the
        // SDL renderer, and that draws into the surface. SDL_ttf stops last, when no font is open
        // any more.
        painter.reset();
        text.reset();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
        TTF_Quit();
    }
    // A copy would release the same renderer and surface twice.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    // Paints twice (upright quads are kept at their size from the second frame on), then reads.
    Image paint(const DrawList& list) {
        painter->paint(list, size, size);
        return paintOnce(list);
    }
    // One frame, then reads.
    Image paintOnce(const DrawList& list) {
        painter->paint(list, size, size);
        // SDL gathers drawing commands and may not have run them yet; without the flush the
        // surface could still show the picture before.
        SDL_RenderFlush(renderer);
        Image img(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                // The pitch is in bytes and may be more than the width times 4, so a row starts at
                // y * pitch / 4 pixels. The shifts follow the ARGB8888 format chosen for the
                // surface.
                const Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
                std::uint8_t* q = &img.rgba[(y * size + x) * 4];
                q[0] = (p >> 16) & 255;
                q[1] = (p >> 8) & 255;
                q[2] = p & 255;
                q[3] = 255;
            }
        return img;
    }
};

// The largest difference in red, green or blue; alpha is left out. For (10, 20, 30) against (12,
// 15, 30) it is 5. The bytes become ints before the subtraction, so it cannot wrap.
int channelDiff(const Image& a, const Image& b, int x, int y) {
    const std::uint8_t* p = &a.rgba[(y * a.width + x) * 4];
    const std::uint8_t* q = &b.rgba[(y * b.width + x) * 4];
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
}

// The share of pixels that differ by more than `tolerance` in a channel.
double differing(const Image& a, const Image& b, int tolerance) {
    // Both pictures must have the same size, since the loops follow the first one only.
    int n = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) n += channelDiff(a, b, x, y) > tolerance;
    return static_cast<double>(n) / (a.width * a.height);
}

// Takes ints so that calls need no casts; values must lie in 0 to 255, or the casts wrap them.
Rgba8 rgb(int r, int g, int b, int a = 255) {
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b),
            static_cast<std::uint8_t>(a)};
}

std::shared_ptr<const Image> checker() {
    auto img = std::make_shared<Image>(8, 8);
    // Squares of 4 pixels: at (0, 0) the sum is 0, giving half-transparent blue, and at (4, 0) it
    // is 1, giving opaque orange. One texture thus covers both blending and colour edges.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img->setPixel(x, y, (x / 4 + y / 4) % 2 ? Color{1, 0.5f, 0, 1} : Color{0, 0.25f, 1, 0.5f});
    return img;
}

void quad(DrawList& l, std::shared_ptr<const Image> tex, Vec2 tl, Vec2 br, Rgba8 c, const ClipRect* clip = nullptr) {
    // Corners run clockwise from the top left, with texture coordinates that span the whole
    // picture. Without a texture the quad is a plain fill in the colour c.
    const DrawVertex v[4] = {{tl, c, {0, 0}}, {{br.x, tl.y}, c, {1, 0}}, {br, c, {1, 1}}, {{tl.x, br.y}, c, {0, 1}}};
    l.quad(tex, BlendMode::Alpha, clip, v);
}

Color at(const Image& img, int x, int y) {
    return img.pixel(x, y);
}

// Alpha is not compared. The default allows three steps of 255 for rounding in the blend.
bool near(Color a, Color b, float tol = 3 / 255.0f) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST(Painters, AgreeOnTrianglesTexturesClipsAndBlending) {
    struct Case {
        const char* name;
        void (*build)(DrawList&);
        double allowed;  // share of pixels that may differ (edges of turned triangles)
    };
    // The allowed share is of 64 x 64 = 4096 pixels, so 0.06 lets about 245 differ, mostly along
    // slanted edges. The fills have straight edges on whole pixels and must agree everywhere. Each
    // list begins with a full clear, so nothing of the case before shows through on the shared
    // surface.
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
        // A pixel counts as different only when a channel is off by more than 24, which leaves
        // room for the two ways of filtering and rounding.
        EXPECT_LE(differing(window, soft, 24), c.allowed) << c.name;
    }
}

// Pins down the software painter by itself, since the comparison above would not notice a mistake
// that both painters share.
TEST(Painters, SoftwarePainterPixels) {
    DrawList l;
    l.clear(rgb(0, 0, 255));
    const ClipRect clip{0, 0, 32, 64};
    // Alpha 128 over blue gives red 128 and blue 255 * 127/255 = 127. The clip ends at x = 32, so
    // the pixel at x = 40 stays blue although the quad reaches 48.
    quad(l, nullptr, {16, 16}, {48, 48}, rgb(255, 0, 0, 128), &clip);  // half red over blue, left half only
    // Runs from x = 0 to 8 and covers columns 0 to 7; column 8 keeps the background.
    quad(l, nullptr, {0, 56}, {8, 64}, rgb(0, 255, 0));
    Image img(kSize, kSize, Color::black());
    SoftwarePainter().paint(l, img);
    EXPECT_TRUE(near(at(img, 20, 20), {128 / 255.0f, 0, 127 / 255.0f, 1}));
    EXPECT_TRUE(near(at(img, 40, 20), {0, 0, 1, 1})) << "outside the clip";
    EXPECT_TRUE(near(at(img, 4, 60), {0, 1, 0, 1}));
    EXPECT_TRUE(near(at(img, 8, 60), {0, 0, 1, 1})) << "the right edge is left out";
    // Byte 3 is the alpha of the top left pixel, which no quad touches.
    EXPECT_EQ(img.rgba[3], 255) << "the picture is opaque";
}

// The first and last inked column and row (red above 128) of a picture; x1 < 0 when none.
struct Bounds {
    // The starting values are beyond any pixel, so the first inked one sets all four sides. With
    // no ink, x1 stays -1, which the tests check before they use the rest.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
};
Bounds inkBounds(const Image& img) {
    Bounds b;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(y * img.width + x) * 4] > 128) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x);
                b.y1 = std::max(b.y1, y);
            }
    return b;
}

// The same limits are put to each painter in turn, so both must place text alike without being
// compared directly.
TEST(Painters, TextRunsSitInTheirBoxByAlignment) {
    Surface sdl;
    for (const bool software : {false, true}) {
        auto bounds = [&](int column, int row) {
            DrawList l;
            l.clear(rgb(0, 0, 0));
            TextRun run;
            run.text = "Hi";
            run.pixelSize = 16;
            // For column, 0 is left, 1 centre and 2 right; for row, 0 is top, 1 middle and 2
            // bottom.
            run.column = column;
            run.row = row;
            run.origin = {4, 4};
            // From 4 to 60 on both axes, so the middle is at 32, which the centred case is
            // measured against.
            run.boxSize = {56, 56};
            l.text(run, rgb(255, 255, 255), nullptr);
            if (!software) return inkBounds(sdl.paint(l));
            Image soft(kSize, kSize, Color::black());
            SoftwarePainter().paint(l, soft);
            return inkBounds(soft);
        };
        const char* who = software ? "software painter" : "window's painter";
        const Bounds topLeft = bounds(0, 0), bottomRight = bounds(2, 2), centre = bounds(1, 1);
        // Without this check an empty picture could meet some of the limits below by its starting
        // values.
        ASSERT_GE(topLeft.x1, 0) << who << ": the text was drawn";
        EXPECT_LT(topLeft.x0, 10) << who;
        EXPECT_LT(topLeft.y0, 12) << who;
        // Within a few pixels of the box's far edge at 60. The limit for y is looser, because
        // these letters do not fill their line down to the bottom.
        EXPECT_GT(bottomRight.x1, 54) << who;
        EXPECT_GT(bottomRight.y1, 52) << who;
        EXPECT_NEAR((centre.x0 + centre.x1) / 2.0, 32, 3) << who;
        EXPECT_NEAR((centre.y0 + centre.y1) / 2.0, 32, 4) << who;
    }
}

// Text runs as the game draws them (labels, counters, a turned mesh, a clipped run, several
// lines): both painters set the same words in the same places.
TEST(Painters, AgreeOnText) {
    constexpr int kText = 160;
    struct Case {
        const char* name;
        TextRun run;
        Rgba8 tint;
        bool clipped;
        double allowed;  // share of pixels that may differ (antialiased edges, a resampled turn)
    };
    auto run = [](std::string text, float em, int column, int row, Vec2 origin, Vec2 box) {
        TextRun r;
        r.text = std::move(text);
        r.pixelSize = em;
        r.column = column;
        r.row = row;
        r.origin = origin;
        r.boxSize = box;
        return r;
    };
    TextRun bold = run("Best 12345", 22, 1, 1, {0, 0}, {160, 60});
    bold.bold = true;
    TextRun turned = run("Turned", 24, 0, 0, {40, 20}, {120, 40});
    // The two axes have length 1 and stand at right angles (0.8 * -0.6 + 0.6 * 0.8 = 0), so the
    // run is turned by about 37 degrees and not stretched.
    turned.axisX = {0.8f, 0.6f};
    turned.axisY = {-0.6f, 0.8f};
    TextRun stretched = run("Wide", 30, 0, 0, {4, 80}, {100, 40});
    // Only the x axis is lengthened: the letters become half as wide again at the same height.
    stretched.axisX = {1.5f, 0};
    // Shares are of 160 x 160 = 25600 pixels: 0.001 allows 25, while the turned run, resampled in
    // both painters, may differ in 512.
    const Case cases[] = {
        {"a label, left and top", run("Runestack", 28, 0, 0, {6, 6}, {150, 40}), rgb(255, 255, 255), false, 0.001},
        {"a bold counter, centred, tinted", bold, rgb(255, 200, 40), false, 0.001},
        {"half-transparent, right and bottom", run("Score: 980", 20, 2, 2, {0, 0}, {158, 158}), rgb(255, 255, 120, 160),
         false, 0.001},
        {"clipped to the left half", run("Clipped text", 26, 0, 1, {4, 0}, {150, 160}), rgb(255, 255, 255), true,
         0.001},
        {"three lines, centred", run("Game over\nBest\n42", 24, 1, 1, {0, 0}, {160, 160}), rgb(255, 255, 255), false,
         0.005},
        {"partly off the picture", run("Off the edge", 30, 0, 0, {-50, -12}, {300, 40}), rgb(255, 255, 255), false,
         0.001},
        {"a turned mesh", turned, rgb(255, 255, 255), false, 0.02},
        {"stretched sideways", stretched, rgb(255, 255, 255), false, 0.005},
    };
    Surface sdl(kText);
    for (const Case& c : cases) {
        DrawList list;
        // The background's red of 20 is far below the 128 that inkBounds looks for. Even the
        // half-transparent run passes it, at about 255 * 160/255 + 20 * 95/255 = 167.
        list.clear(rgb(20, 30, 60));
        const ClipRect half{0, 0, kText / 2, kText};
        list.text(c.run, c.tint, c.clipped ? &half : nullptr);
        const Image window = sdl.paint(list);
        Image soft(kText, kText, Color::black());
        SoftwarePainter().paint(list, soft);
        const Bounds ink = inkBounds(soft);
        // Two empty pictures would agree perfectly, so there has to be ink before the comparison
        // means anything.
        ASSERT_GE(ink.x1, 0) << c.name << ": the software painter drew the text";
        if (c.clipped) {
            EXPECT_LT(ink.x1, kText / 2) << c.name;
        }
        // The tolerance is wider than for shapes, as the soft edges of letters vary more.
        EXPECT_LE(differing(window, soft, 40), c.allowed) << c.name;
    }
}

// Textures are held only while frames draw them: a size not drawn for a while goes and, when it
// is drawn again, comes back as the same pixels at once (not stretched for a frame first); the
// whole picture is uploaded only for what is not a kept copy, and goes when nothing draws from it.
TEST(Painters, TexturesGoWhenNotDrawnAndComeBackAsTheSamePixels) {
    constexpr int kBig = 300;  // too large a size to be made on its first frame
    Surface sdl(kBig);
    // The second list only clears, so frames can pass without drawing the texture.
    DrawList big, none;
    none.clear(rgb(10, 10, 10));
    big.clear(rgb(10, 10, 10));
    quad(big, checker(), {0, 0}, {kBig, kBig}, rgb(255, 255, 255));
    // Uses paintOnce because paint draws two frames and would hide the stretched first one.
    const Image stretched = sdl.paintOnce(big);
    EXPECT_GT(sdl.painter->wholeBytes(), 0u) << "the first frame stretches the whole picture";
    EXPECT_EQ(sdl.painter->keptBytes(), 0u);
    const Image kept = sdl.paintOnce(big);
    // Exactly one copy at the drawn size: 300 * 300 * 4 = 360000 bytes.
    EXPECT_EQ(sdl.painter->keptBytes(), static_cast<std::size_t>(kBig) * kBig * 4);
    ASSERT_NE(stretched.rgba, kept.rgba) << "a stretch and a kept copy differ here, or this shows nothing";

    // Runs one frame more than the longer of the two limits, so both the kept copy and the whole
    // picture are past theirs.
    for (std::uint64_t i = 0; i <= std::max(sdl::Painter::kKeptFrames, sdl::Painter::kWholeFrames); ++i)
        sdl.paintOnce(none);
    EXPECT_EQ(sdl.painter->keptBytes(), 0u) << "a size not drawn for a while goes";
    EXPECT_EQ(sdl.painter->wholeBytes(), 0u) << "and so does a whole picture nothing draws from";

    const Image back = sdl.paintOnce(big);
    // The very first frame at this size was stretched, but a size drawn before is made straight
    // away, so no blurred frame shows on its return.
    EXPECT_EQ(back.rgba, kept.rgba) << "made again at once, as the kept copy it was";
    EXPECT_EQ(sdl.painter->wholeBytes(), 0u) << "a kept copy needs no whole picture";

    // Drawn every frame, it stays.
    for (int i = 0; i < 20; ++i) sdl.paintOnce(big);
    // Still the bytes of a single copy: drawing it again neither drops it nor adds another.
    EXPECT_EQ(sdl.painter->keptBytes(), static_cast<std::size_t>(kBig) * kBig * 4);
}

}  // namespace
