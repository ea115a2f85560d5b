/*
 * Checks the text path without a window in three stages: a string rendered to an image, that image
 * placed in a text box, and a painter that has no font to use. Rendering and painting depend on
 * the font files set for the process, so those tests hold a Fonts object for as long as they draw.
 * The pixel sizes expected from rendering belong to the named DejaVu files and change with the
 * font. Placement works from sizes alone and needs no font.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/render/SoftwarePainter.h"
#include "engine/render/TextRaster.h"
#include "tests/support/NoFonts.h"

using namespace engine;

namespace {

const std::string kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// The fonts are chosen for the whole process: each test says which it wants and puts the
// lookup back when done.
struct Fonts {
    Fonts(const std::string& regular, const std::string& bold) { useTextFonts(regular, bold); }
    ~Fonts() { useTextFonts("", ""); }
    // A copy's destructor would put the lookup back while the first object was still in use.
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
};

// The columns [first, last] and rows that hold ink (alpha above 0), per line band of `rows`.
struct Ink {
    // The box starts inside out, so the first pixel with ink sets all four edges; with no ink x1
    // stays at -1, which is what any() tests.
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool any() const { return x1 >= 0; }
};
// Rows run from rowFrom up to but not including rowTo, which is cut to the image's height. The
// result keeps whole-image coordinates, so the bands of two lines can be compared directly.
Ink inkOf(const Image& img, int rowFrom = 0, int rowTo = 1 << 30) {
    Ink ink;
    for (int y = rowFrom; y < std::min(rowTo, img.height); ++y)
        for (int x = 0; x < img.width; ++x)
            if (img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + 3] > 0) {
                ink.x0 = std::min(ink.x0, x);
                ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y);
                ink.y1 = std::max(ink.y1, y);
            }
    return ink;
}

TEST(TextRaster, RendersWhiteGlyphsAtTheirEmWithLinesAlignedInTheWidest) {
    Fonts fonts(kRegular, kBold);
    TextRaster raster;
    // The third argument picks the bold face and the last the alignment: 0 is left, 1 centred, 2
    // right.
    const RenderedText hi = raster.render("Hi", 40, false, 0);
    ASSERT_TRUE(hi.image);
    EXPECT_EQ(hi.pixelSize, 40);
    // DejaVu Sans at a 40-pixel em: a line is 47 pixels tall, "Hi" about an em wide.
    EXPECT_EQ(hi.image->height, 47);
    EXPECT_GT(hi.image->width, 30);
    EXPECT_LT(hi.image->width, 50);
    const Ink ink = inkOf(*hi.image);
    ASSERT_TRUE(ink.any());
    // One column in and ten rows down from the ink's corner lies in the left stem of the H, clear
    // of its softened edge.
    EXPECT_EQ(hi.image->pixel(ink.x0 + 1, ink.y0 + 10).r, 1.0f) << "white, tinted when drawn";
    EXPECT_GT(raster.render("Hi", 40, true, 0).image->width, hi.image->width) << "the bold face is wider";

    // Two lines: one line skip apart, the short one placed by the alignment.
    const int skip = 47;
    int starts[3];
    for (int column = 0; column < 3; ++column) {
        const RenderedText two = raster.render("ab\nabababab", 40, false, column);
        ASSERT_TRUE(two.image);
        EXPECT_EQ(two.image->height, skip + 47);
        // The image is split at row 47: the upper band holds the short line, the lower one the
        // long line.
        const Ink top = inkOf(*two.image, 0, skip), bottom = inkOf(*two.image, skip);
        // The long line sets the image's width, so it reaches both sides under every alignment,
        // give or take a few pixels of bearing.
        EXPECT_LT(bottom.x0, 4);
        EXPECT_GT(bottom.x1, two.image->width - 5);
        starts[column] = top.x0;
        if (column == 1) {
            // The sum of a line's two ends is twice its centre, so a tolerance of 2 lets the
            // centres differ by one pixel.
            EXPECT_NEAR(top.x0 + top.x1, bottom.x0 + bottom.x1, 2) << "centred";
        } else if (column == 2) {
            EXPECT_NEAR(top.x1, bottom.x1, 2) << "right";
        }
    }
    EXPECT_LT(starts[0], starts[1]);
    EXPECT_LT(starts[1], starts[2]);

    // Empty text yields a null image, so a caller must test the pointer before using it.
    EXPECT_FALSE(raster.render("", 40, false, 0).image);
    const RenderedText huge = raster.render("W", 100000, false, 0);
    ASSERT_TRUE(huge.image);
    // The reported em is the one used, not the 100000 asked for; placement needs it to work out
    // the scale.
    EXPECT_EQ(huge.pixelSize, TextRaster::kMaxPixelSize) << "rendered at the largest em, then scaled";
}

TEST(TextRaster, PlacesARunInItsBoxOnWholePixelsWhenUpright) {
    TextRun run;
    run.boxSize = {100, 50};
    run.origin = {10.3f, 20.6f};
    struct Case {
        int column, row;
        Vec2 topLeft;
    };
    // A 40 x 20 string in a 100 x 50 box.
    for (const Case& c : {Case{0, 0, {10, 21}}, Case{1, 1, {40, 36}}, Case{2, 2, {70, 51}}}) {
        run.column = c.column;
        run.row = c.row;
        // The free space is 60 by 30, shared out by column and row, and the sum is then rounded.
        // Centred, x is 10.3 + 30 = 40.3, which gives 40, and y is 20.6 + 15 = 35.6, which gives
        // 36.
        const TextPlacement p = placeText(run, 40, 20, 20);
        EXPECT_TRUE(p.upright);
        EXPECT_EQ(p.corners[0].x, c.topLeft.x) << c.column;
        EXPECT_EQ(p.corners[0].y, c.topLeft.y) << c.row;
        EXPECT_EQ(p.corners[2].x - p.corners[0].x, 40);
        EXPECT_EQ(p.corners[2].y - p.corners[0].y, 20);
    }
    // Turned a quarter: the string's x runs down the picture, unrounded.
    run.column = run.row = 0;
    run.axisX = {0, 1};
    run.axisY = {-1, 0};
    const TextPlacement turned = placeText(run, 40, 20, 20);
    EXPECT_FALSE(turned.upright);
    // Corner 1 is the origin plus 40 along axisX: 20.6 + 40 = 60.6. Corner 3 is the origin plus 20
    // along axisY: 10.3 - 20 = -9.7. Rounding would give 61 and -10.
    EXPECT_FLOAT_EQ(turned.corners[1].y, 60.6f);
    EXPECT_FLOAT_EQ(turned.corners[3].x, -9.7f);
    // Past the largest em the rendered string stands for a larger one.
    run.axisX = {1, 0};
    run.axisY = {0, 1};
    run.pixelSize = 1024;
    const TextPlacement scaled = placeText(run, 40, 20, TextRaster::kMaxPixelSize);
    // The run asks for twice the em that was rendered, so the 40-pixel width is drawn as 80.
    EXPECT_EQ(scaled.corners[2].x - scaled.corners[0].x, 80);
}

TEST(TextRaster, WithoutAFontTheSoftwarePainterSaysSoOnceAndDrawsTheRest) {
    DrawList list;
    list.clear({0, 0, 80, 255});
    TextRun run;
    run.text = "Score";
    run.pixelSize = 20;
    run.boxSize = {60, 30};
    list.text(run, {255, 255, 255, 255}, nullptr);
    struct Case {
        const char* name;
        std::string regular;
        std::string line;
    };
    const Case cases[] = {
        {"a named file that cannot be read", "/nonexistent/font.ttf",
         "runestack: font /nonexistent/font.ttf could not be read; pictures drawn without the window show no text"},
        {"no font known to fontconfig", "",
         "runestack: no font for the game's text: fontconfig finds no \"DejaVu Sans\" nor any other scalable font; "
         "pictures drawn without the window show no text"},
    };
    for (const Case& c : cases) {
        testing_support::NoFonts none;
        Fonts fonts(c.regular, "");
        LogCapture log;
        SoftwarePainter painter;
        // The same painter paints twice, so a failure that was not remembered would log a second
        // line.
        for (int i = 0; i < 2; ++i) {
            Image img(64, 32, Color::black());
            painter.paint(list, img);
            // The image starts black, so this blue can only come from the list's clear.
            EXPECT_EQ(img.pixel(30, 15), Color::rgb8(0, 0, 80)) << c.name << ": the clear is drawn, no text";
        }
        ASSERT_EQ(log.lines().size(), 1u) << c.name;
        EXPECT_EQ(log.lines()[0], c.line) << c.name;
    }
}

}  // namespace
