// The real game in a window under a virtual display, driven through SDL's event path by an
// input script: the menu, a game with moves and drops steered into the left column until the
// top row fills, and the game-over page. Screenshots are checked where their pixels are known.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/render/Image.h"
#include "tests/app/ProcessRunner.h"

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
bool green(Rgb c) { return c.g > c.r + 50 && c.g > c.b; }
bool red(Rgb c) { return c.r > c.g + 60 && c.r > c.b + 40; }

class WindowGame : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        // Kept after the run for a person to look at.
        dir = fs::temp_directory_path() / "runestack-window-game";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    engine::Image load(const char* name) {
        std::string error;
        auto img = engine::readPng(dir / name, &error);
        EXPECT_TRUE(img.has_value()) << error;
        return img ? *img : engine::Image();
    }
    fs::path dir;
};

TEST_F(WindowGame, MenuGameAndGameOverInARealWindow) {
    // Window pixels at 540 x 960, origin top left. The board's cell (7, 0) is centred at
    // (55, 757) and cell (7, 7) at (485, 757); PLAY sits at (270, 508); on the game-over page
    // PLAY AGAIN sits at (270, 440); the test interstitial closes at (497, 43).
    std::ostringstream s;
    s << "40 screenshot " << (dir / "menu.png").string() << "\n";
    s << "60 click 270 508\n";
    for (int f = 100; f < 2300; f += 4) s << f << " key down LeftArrow\n" << f + 1 << " key up LeftArrow\n";
    for (int f = 150; f < 2300; f += 40) s << f + 2 << " key down DownArrow\n" << f + 3 << " key up DownArrow\n";
    s << "178 screenshot " << (dir / "game.png").string() << "\n";
    s << "2340 click 497 43\n";
    s << "2420 screenshot " << (dir / "over.png").string() << "\n";
    s << "2430 quit\n";
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << s.str();

    auto r = testutil::runProcess({RS_BINARY, "--verbose", "--software-renderer", "--screen", "540x960", "--seed", "3",
                                   "--data-dir", (dir / "data").string(), "--input-script", script.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    EXPECT_NE(r.err.find("PLAYING"), std::string::npos);
    EXPECT_NE(r.err.find("GAMEOVER"), std::string::npos) << "the left column filled up to the top row";

    const engine::Image menu = load("menu.png");
    const engine::Image game = load("game.png");
    const engine::Image over = load("over.png");
    ASSERT_EQ(menu.width, 540);
    ASSERT_EQ(menu.height, 960);

    EXPECT_GT(share(menu, 150, 470, 390, 545, green), 0.5) << "the green PLAY button";

    // Cell (7, 0) spans about 30..80 x 733..781.
    EXPECT_GT(share(game, 32, 736, 78, 778, red), 0.4) << "the first block, value 0 (red), rests in cell (7, 0)";
    EXPECT_EQ(share(menu, 32, 736, 78, 778, red), 0) << "no block there in the menu";
    const Rgb emptyCell = at(game, 485, 757);
    EXPECT_LT(std::max({emptyCell.r, emptyCell.g, emptyCell.b}), 90) << "cell (7, 7): an empty, dark cell";
    const Rgb gap = at(game, 84, 757);
    EXPECT_NE(std::make_tuple(gap.r, gap.g, gap.b), std::make_tuple(emptyCell.r, emptyCell.g, emptyCell.b))
        << "cells stand apart from the board between them";

    EXPECT_GT(share(over, 140, 400, 400, 478, green), 0.5) << "the green PLAY AGAIN button of the game-over page";
    EXPECT_EQ(share(game, 140, 400, 400, 478, green), 0) << "which the game view does not have";
}

}  // namespace
