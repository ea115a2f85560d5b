// The real binary in a window, driven by an input script. Runs under xvfb-run with
// SDL_AUDIODRIVER=dummy; skipped without a display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "engine/render/Image.h"
#include "tests/app/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;

class WindowBinary : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        dir = fs::temp_directory_path() / ("runestack-window-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string script(const std::string& text) {
        const fs::path p = dir / "script.txt";
        std::ofstream(p) << text;
        return p.string();
    }
    testutil::ProcessResult run(const std::string& scriptPath) {
        return testutil::runProcess(
            {RS_BINARY, "--software-renderer", "--data-dir", (dir / "data").string(), "--input-script", scriptPath});
    }

    fs::path dir;
};

TEST_F(WindowBinary, PlaysAScriptTakesItsScreenshotsAndQuits) {
    const std::string shot = (dir / "menu.png").string(), lost = (dir / "no-such-dir" / "x.png").string();
    const std::string path = script(
        "# keys, a click, two screenshots\n"
        "5 key down RightArrow\n"
        "6 key up RightArrow\n"
        "8 click 270 480\n"
        "20 screenshot " +
        shot +
        "\n"
        "20 screenshot " +
        lost +
        "\n"
        "25 quit\n");
    setenv("RUNESTACK_REPORT_FIRST_FRAME", "1", 1);
    const auto r = run(path);
    unsetenv("RUNESTACK_REPORT_FIRST_FRAME");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string error;
    const auto img = engine::readPng(shot, &error);
    ASSERT_TRUE(img) << error;
    EXPECT_GE(img->height, img->width);  // the portrait window
    EXPECT_GT(img->width, 100);
    // One line for the screenshot that could not be written, and the first frame's time.
    EXPECT_NE(r.err.find("runestack: screenshot " + lost + " not written: "), std::string::npos) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("(^|\n)first frame [0-9]+ ms\n"))) << r.err;
}

// Run as the window's OpenGL probe, the game names the driver on one line and opens no window of
// its own; without OpenGL it says nothing and fails.
TEST_F(WindowBinary, AsTheOpenGlProbeItNamesTheDriverOnOneLine) {
    setenv("RUNESTACK_GL_PROBE", "1", 1);
    const auto r = testutil::runProcess({RS_BINARY, "--no-such-option"});
    unsetenv("RUNESTACK_GL_PROBE");
    if (r.exitCode == 1) {
        EXPECT_EQ(r.out, "") << "no OpenGL here";
        return;
    }
    ASSERT_EQ(r.exitCode, 0) << r.err;  // also: the leak check at exit is not run
    ASSERT_GT(r.out.size(), 1u);
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
}

TEST_F(WindowBinary, ABadScriptLineOrAMissingScriptEndsTheRunWithCode2) {
    const std::string path = script("10 key down A\n# fine so far\n20 key dwon A\n");
    const auto r = run(path);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("runestack: " + path + ":3: key wants 'down' or 'up', not 'dwon'"), std::string::npos)
        << r.err;
    const auto missing = run((dir / "none.txt").string());
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("runestack: " + (dir / "none.txt").string() + ": cannot be read"), std::string::npos)
        << missing.err;
}

}  // namespace
