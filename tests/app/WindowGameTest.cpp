// The real game in a window under a virtual display, driven through SDL's event path by an
// input script: the menu, a game with moves and drops steered into the left column until the
// top row fills, and the game-over page. Screenshots are checked where their pixels are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/Image.h"
#include "tests/app/IntroSeen.h"
#include "tests/app/ProcessRunner.h"
#include "tests/app/TestDir.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r, g, b;
};

Rgb at(const engine::Image& img, int x, int y) {
    const engine::Color c = img.pixel(x, y);
    return {static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)};
}

// The share of a rectangle's pixels for which `is` holds (glyphs and text cover the rest).
template <class F>
double share(const engine::Image& img, int x0, int y0, int x1, int y1, F is) {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++all) hits += is(at(img, x, y));
    return all ? static_cast<double>(hits) / all : 0;
}
bool green(Rgb c) {
    return c.g > c.r + 50 && c.g > c.b;
}
bool red(Rgb c) {
    return c.r > c.g + 60 && c.r > c.b + 40;
}

class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef RS_HAVE_SDL
        GTEST_SKIP() << "this build has no window";
#endif
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    }
    engine::Image load(const char* name) {
        std::string error;
        auto img = engine::readPng(dir / name, &error);
        EXPECT_TRUE(img.has_value()) << error;
        return img ? *img : engine::Image();
    }
    testutil::TestDir files;
    const fs::path dir = files.path();
};

// The bounding box of the pixels for which `is` holds, in window pixels from the top left;
// width 0 when there are none.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 one past the last
    int width() const { return x1 - x0; }
};
template <class F>
Box bounds(const engine::Image& img, F is) {
    Box b{img.width, img.height, 0, 0};
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x)
            if (is(at(img, x, y))) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    if (b.x1 == 0) return {};
    return b;
}
bool near(Rgb c, Rgb want, int tolerance) {
    return std::abs(c.r - want.r) <= tolerance && std::abs(c.g - want.g) <= tolerance &&
           std::abs(c.b - want.b) <= tolerance;
}
// The desktop test network's banner strip and the menu's icon buttons (#3A4680).
bool bannerStripe(Rgb c) {
    return near(c, {30, 30, 36}, 2);
}
// #3A4680 with the buttons' gradient: blue-grey, where the purple background has less green than red.
bool iconButton(Rgb c) {
    return c.r >= 45 && c.r <= 70 && c.g >= c.r + 6 && c.b >= c.g + 40 && c.b <= 140;
}
bool yellow(Rgb c) {
    return c.r > 200 && c.g > 180 && c.b < 140;
}
// Runs of `is` along one row: the number of separate things it crosses.
template <class F>
int runs(const engine::Image& img, int y, F is) {
    int n = 0;
    bool in = false;
    for (int x = 0; x < img.width; ++x) {
        const bool now = is(at(img, x, y));
        n += now && !in;
        in = now;
    }
    return n;
}
// The top row of the banner strip along the window's bottom edge (from the top left), or the
// window's height when there is no banner.
int bannerTop(const engine::Image& img) {
    int y = img.height;
    while (y > 0 && bannerStripe(at(img, 2, y - 1))) --y;
    if (y == img.height) return y;
    while (y > 0 && near(at(img, 2, y - 1), {255, 212, 0}, 3)) --y;  // its yellow edge toward the game
    return y;
}

TEST_F(WindowGame, MenuGameAndGameOverInARealWindow) {
    // Window pixels at 540 x 960, origin top left. The board's cell (7, 0) is centred at
    // (55, 757) and cell (7, 7) at (485, 757); PLAY sits at (270, 508), the music switch at
    // (82, 760); the pause page's RESUME at (270, 440); the game-over page's PLAY AGAIN at (270, 490).
    std::ostringstream s;
    s << "40 screenshot " << (dir / "menu.png").string() << "\n";
    s << "44 click 82 760\n";   // music on
    s << "50 click 270 900\n";  // the pointer off the buttons, so that nothing is lit by it
    s << "58 screenshot " << (dir / "music.png").string() << "\n";
    s << "60 click 270 508\n";
    for (int f = 100; f < 2300; f += 4) s << f << " key down LeftArrow\n" << f + 1 << " key up LeftArrow\n";
    for (int f = 150; f < 2300; f += 40) s << f + 2 << " key down DownArrow\n" << f + 3 << " key up DownArrow\n";
    s << "178 screenshot " << (dir / "game.png").string() << "\n";
    s << "186 key down Escape\n187 key up Escape\n";
    s << "226 screenshot " << (dir / "pause.png").string() << "\n";
    s << "228 key down Escape\n229 key up Escape\n";
    s << "2420 screenshot " << (dir / "over.png").string() << "\n";
    s << "2430 quit\n";
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << s.str();
    const std::string data = (dir / "data").string();
    testutil::presetIntroSeen(data);  // past the first start's how-to-play

    auto r = testutil::runProcess({RS_BINARY, "--verbose", "--software-renderer", "--fixed-step", "--fast", "--screen",
                                   "540x960", "--seed", "3", "--data-dir", data, "--input-script", script.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("\nPAUSED\n"), std::string::npos) << "Escape mid-game pauses";
    EXPECT_NE(r.err.find("GAMEOVER"), std::string::npos) << "the left column filled up to the top row";
    // With no ad network every ad path of the controller runs and only logs: one line says why.
    std::size_t adsLines = 0;
    for (std::size_t at = r.err.find("Ads: none on the desktop"); at != std::string::npos;
         at = r.err.find("Ads: none on the desktop", at + 1))
        ++adsLines;
    EXPECT_EQ(adsLines, 1u);

    // A second start with the same data: the menu as it comes back.
    const fs::path again = dir / "again.txt";
    std::ofstream(again) << "40 screenshot " << (dir / "restart.png").string() << "\n41 quit\n";
    auto r2 = testutil::runProcess({RS_BINARY, "--software-renderer", "--fixed-step", "--fast", "--screen", "540x960",
                                    "--data-dir", data, "--input-script", again.string()});
    ASSERT_EQ(r2.exitCode, 0) << r2.err.substr(0, 2000);

    const engine::Image menu = load("menu.png");
    const engine::Image music = load("music.png");
    const engine::Image game = load("game.png");
    const engine::Image pause = load("pause.png");
    const engine::Image over = load("over.png");
    const engine::Image restart = load("restart.png");
    ASSERT_EQ(menu.width, 540);
    ASSERT_EQ(menu.height, 960);

    EXPECT_GT(share(menu, 150, 470, 390, 545, green), 0.5) << "the green PLAY button";
    EXPECT_EQ(bannerTop(menu), menu.height) << "no ad banner without --test-ads";
    EXPECT_EQ(share(menu, 0, 860, 540, 960, yellow), 0) << "no test-ad badge";

    // The music switch's icon: the silenced picture on a first start, the playing one after the
    // click, and the same after a restart; the sound switch's icon never changed.
    auto icon = [](const engine::Image& img, int x) {
        return share(img, x - 22, 738, x + 22, 782, [](Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    };
    EXPECT_NE(icon(menu, 82), icon(music, 82)) << "the music icon changes when clicked";
    EXPECT_NEAR(icon(music, 82), icon(restart, 82), 0.01) << "and shows the stored switch after a restart";
    EXPECT_NEAR(icon(menu, 157), icon(restart, 157), 0.01);

    // BEST on the menu: "0" on the first start, the stored best (two or more digits) after it.
    const double best0 = share(menu, 360, 55, 530, 105, yellow), bestN = share(restart, 360, 55, 530, 105, yellow);
    EXPECT_GT(best0, 0.02) << "a yellow 0";
    EXPECT_GT(bestN, best0 * 1.5) << "BEST shows the stored best (more digits) from the first frame";

    // Cell (7, 0) spans about 30..80 x 733..781.
    EXPECT_GT(share(game, 32, 736, 78, 778, red), 0.4) << "the first block, value 0 (red), rests in cell (7, 0)";
    EXPECT_EQ(share(menu, 32, 736, 78, 778, red), 0) << "no block there in the menu";
    const Rgb emptyCell = at(game, 485, 757);
    EXPECT_LT(std::max({emptyCell.r, emptyCell.g, emptyCell.b}), 90) << "cell (7, 7): an empty, dark cell";
    const Rgb gap = at(game, 84, 757);
    EXPECT_NE(std::make_tuple(gap.r, gap.g, gap.b), std::make_tuple(emptyCell.r, emptyCell.g, emptyCell.b))
        << "cells stand apart from the board between them";

    EXPECT_GT(share(pause, 150, 405, 390, 475, green), 0.5) << "Escape opened the pause page with RESUME";
    EXPECT_EQ(share(game, 150, 405, 390, 475, green), 0);

    EXPECT_GT(share(over, 140, 455, 400, 525, green), 0.5) << "the green PLAY AGAIN button of the game-over page";
    EXPECT_EQ(share(game, 140, 455, 400, 525, green), 0) << "which the game view does not have";
    EXPECT_GT(share(over, 180, 395, 360, 430, yellow), 0.05) << "\"New best!\" under the final score";
    EXPECT_GT(share(over, 200, 340, 340, 395, [](Rgb c) { return c.r > 220 && c.g > 220 && c.b > 220; }), 0.05)
        << "the final score in white";
}

// The menu at four window shapes in a virtual display of its own, large enough for each, with
// the test network's ads: the PLAY button and the six icon buttons stand inside the window and
// clear of the banner.
TEST_F(WindowGame, MenuFitsPortraitLandscapeAndWideWindowsClearOfTheBanner) {
    const fs::path xvfbRun = "/usr/bin/xvfb-run";
    if (!fs::exists(xvfbRun)) GTEST_SKIP() << "no xvfb-run";
    struct Shape {
        int w, h;
    };
    for (const Shape shape : {Shape{540, 960}, Shape{1080, 1920}, Shape{1280, 720}, Shape{2560, 1080}}) {
        const std::string name = std::to_string(shape.w) + "x" + std::to_string(shape.h);
        SCOPED_TRACE(name);
        const fs::path shot = dir / ("menu-" + name + ".png");
        const fs::path script = dir / ("shape-" + name + ".txt");
        // The test ads load within about 1.3 s of game time (frame 78 on the fixed step); the
        // pointer is parked in a corner first.
        std::ofstream(script) << "2 click 1 1\n150 screenshot " << shot.string() << "\n151 quit\n";
        testutil::presetIntroSeen(dir / ("data-" + name));
        auto r = testutil::runProcess({xvfbRun.string(), "-a", "-s", "-screen 0 2600x2000x24", RS_BINARY, "--test-ads",
                                       "--software-renderer", "--fixed-step", "--fast", "--screen", name, "--data-dir",
                                       (dir / ("data-" + name)).string(), "--input-script", script.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
        const engine::Image img = load(shot.filename().c_str());
        ASSERT_EQ(img.width, shape.w);
        ASSERT_EQ(img.height, shape.h);
        const int banner = bannerTop(img);
        EXPECT_LT(banner, img.height - 20) << "--test-ads shows the banner";
        const Box play = bounds(img, green);
        // The icon buttons: below PLAY.
        const Box icons = bounds(img, [&](Rgb c) { return iconButton(c); });
        for (const auto& [what, b] : {std::pair{"PLAY", play}, std::pair{"icons", icons}}) {
            EXPECT_GT(b.width(), 0) << what;
            EXPECT_GT(b.x0, 0) << what;
            EXPECT_GT(b.y0, 0) << what;
            EXPECT_LT(b.x1, img.width) << what;
            EXPECT_LE(b.y1, banner) << what << " reaches under the banner";
        }
        // Along a row above their glyphs the six buttons stand apart.
        EXPECT_EQ(runs(img, icons.y0 + (icons.y1 - icons.y0) / 8, iconButton), 6) << "six icon buttons side by side";
        EXPECT_LT(play.y1, icons.y0) << "PLAY above the icons";
    }
}

}  // namespace
