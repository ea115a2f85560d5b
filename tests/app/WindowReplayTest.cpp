// Replays across the two backends, with the real binary: a window game played by an input
// script is recorded and kept, then played back headless; a headless recording is played back
// in the window. Both give the same log lines, in order, and the same scores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/render/Image.h"
#include "engine/replay/ReplayFile.h"
#include "engine/store/Settings.h"
#include "tests/app/IntroSeen.h"
#include "tests/app/ProcessRunner.h"
#include "tests/app/TestDir.h"

namespace {

namespace fs = std::filesystem;

// The game's log lines: what the app says about itself ("runestack: ...") and the leak
// checker's report at exit are not the game's.
std::vector<std::string> gameLines(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("-----", 0) == 0 || line.rfind("==", 0) == 0) break;
        if (line.rfind("runestack: ", 0) == 0) continue;
        out.push_back(line);
    }
    return out;
}

std::smatch scoreLine(const std::string& out) {
    std::smatch m;
    static const std::regex re("score (\\d+) best (\\d+) frames (\\d+)\n");
    std::regex_search(out, m, re);
    return m;
}

class WindowReplay : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef RS_HAVE_SDL
        GTEST_SKIP() << "this build has no window";
#endif
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    }
    testutil::TestDir files;
    const fs::path dir = files.path();
};

TEST_F(WindowReplay, AScriptedWindowGameIsKeptAndPlaysBackHeadless) {
    // PLAY at (270, 508); blocks steered into the left column and dropped until the top row
    // fills; the test interstitial closed at (497, 43).
    std::ostringstream s;
    s << "60 click 270 508\n";
    for (int f = 100; f < 2300; f += 4) s << f << " key down LeftArrow\n" << f + 1 << " key up LeftArrow\n";
    for (int f = 150; f < 2300; f += 40) s << f + 2 << " key down DownArrow\n" << f + 3 << " key up DownArrow\n";
    s << "2340 click 497 43\n2480 quit\n";
    std::ofstream(dir / "script.txt") << s.str();
    const fs::path data = dir / "data", file = dir / "window.replay";
    testutil::presetIntroSeen(data);  // the menu first, past the first start's how-to-play
    auto played = testutil::runProcess({RS_BINARY, "--verbose", "--software-renderer", "--fixed-step", "--fast",
                                        "--seed", "3", "--data-dir", data.string(), "--input-script",
                                        (dir / "script.txt").string(), "--record", file.string()});
    ASSERT_EQ(played.exitCode, 0) << played.err.substr(0, 2000);
    const auto windowLines = gameLines(played.err);
    ASSERT_NE(std::find(windowLines.begin(), windowLines.end(), "GAMEOVER"), windowLines.end());

    std::string error;
    auto last = engine::replay::Reader::open(data / "last.replay", &error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(last->header().backend, "window");
    EXPECT_EQ(last->header().step, 1.0 / 60.0) << "the fixed step, stored exactly";
    EXPECT_GT(last->header().from, 0u) << "where the game began";
    EXPECT_TRUE(fs::exists(data / "best.replay")) << "the first kept game is the best so far";
    const float best = engine::Settings(data / "settings.txt").getFloat("scoreMax", -1);

    auto replayed = testutil::runProcess({RS_BINARY, "--verbose", "--replay", file.string(), "--headless", "--fast"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err.substr(0, 2000);
    EXPECT_EQ(gameLines(replayed.err), windowLines) << "every log line, in order";
    const auto m = scoreLine(replayed.out);
    ASSERT_FALSE(m.empty()) << replayed.out;
    EXPECT_EQ(std::stoll(m[1]), last->header().score) << "the final score";
    EXPECT_EQ(std::stof(m[2]), best) << "the stored best";
    EXPECT_EQ(std::stoull(m[3]), 2480u);

    // The kept game alone plays back to the same score.
    auto kept = testutil::runProcess(
        {RS_BINARY, "--verbose", "--replay", (data / "best.replay").string(), "--headless", "--fast"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err.substr(0, 2000);
    const auto k = scoreLine(kept.out);
    ASSERT_FALSE(k.empty()) << kept.out;
    EXPECT_EQ(std::stoll(k[1]), last->header().score);
}

TEST_F(WindowReplay, AHeadlessRecordingPlaysBackInTheWindow) {
    const fs::path file = dir / "headless.replay";
    // The bot plays 1500 frames (25 s) of a game that has not ended by then: the run says so
    // and keeps the recording.
    auto recorded =
        testutil::runProcess({RS_BINARY, "--verbose", "--headless", "--autoplay", "--frames", "1500", "--seed", "12",
                              "--data-dir", (dir / "data").string(), "--record", file.string()});
    ASSERT_TRUE(fs::exists(file)) << recorded.err.substr(0, 2000);
    const auto lines = gameLines(recorded.err);
    ASSERT_GT(lines.size(), 20u);

    auto window =
        testutil::runProcess({RS_BINARY, "--verbose", "--software-renderer", "--fast", "--replay", file.string()});
    ASSERT_EQ(window.exitCode, 0) << window.err.substr(0, 2000);
    EXPECT_EQ(gameLines(window.err), lines) << "every log line, in order";
    auto headless = testutil::runProcess({RS_BINARY, "--verbose", "--replay", file.string(), "--headless", "--fast"});
    ASSERT_EQ(headless.exitCode, 0);
    const auto w = scoreLine(window.out), h = scoreLine(headless.out);
    ASSERT_FALSE(w.empty()) << window.out;
    ASSERT_FALSE(h.empty()) << headless.out;
    EXPECT_EQ(w.str(), h.str()) << "the same score, best and frames";
    EXPECT_GT(std::stoll(w[1]), 0) << "the bot scored in 25 seconds";
}

TEST_F(WindowReplay, WatchBestPlaysTheKeptGameWithAMarkAndAKeyEndsAReplay) {
    // A game as above, the test interstitial closed, then WATCH BEST at (270, 621): the kept
    // game plays in the same window, then a fresh session runs to the frame limit.
    std::ostringstream s;
    s << "60 click 270 508\n";
    for (int f = 100; f < 1100; f += 4) s << f << " key down LeftArrow\n" << f + 1 << " key up LeftArrow\n";
    for (int f = 150; f < 1100; f += 40) s << f + 2 << " key down DownArrow\n" << f + 3 << " key up DownArrow\n";
    s << "1150 click 497 43\n1250 click 270 621\n";
    std::ofstream(dir / "watch.txt") << s.str();
    const fs::path data = dir / "data";
    testutil::presetIntroSeen(data);  // the menu first, past the first start's how-to-play
    auto r = testutil::runProcess({RS_BINARY, "--verbose", "--software-renderer", "--fixed-step", "--fast", "--seed",
                                   "5", "--data-dir", data.string(), "--input-script", (dir / "watch.txt").string(),
                                   "--frames", "1300"});
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    std::string error;
    auto best = engine::replay::Reader::open(data / "best.replay", &error);
    ASSERT_TRUE(best) << error;
    const auto m = scoreLine(r.out);
    ASSERT_FALSE(m.empty()) << "the watched game ran to its end: " << r.out;
    EXPECT_EQ(std::stoll(m[1]), best->header().score);
    EXPECT_EQ(std::stof(m[2]), engine::Settings(data / "settings.txt").getFloat("scoreMax", -1));
    const auto lines = gameLines(r.err);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GAMEOVER"), 2) << "the game, and the game watched";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "load EscenaGame"), 3) << "the game, the watch, a fresh session";

    // The kept game again from the command line: the mark over the game, and a key ends it.
    std::ofstream(dir / "view.txt") << "200 screenshot " << (dir / "replay.png").string()
                                    << "\n260 key down Space\n261 key up Space\n";
    auto v = testutil::runProcess({RS_BINARY, "--verbose", "--software-renderer", "--fast", "--replay",
                                   (data / "best.replay").string(), "--input-script", (dir / "view.txt").string()});
    ASSERT_EQ(v.exitCode, 0) << v.err.substr(0, 2000);
    EXPECT_NE(v.out.find("replay ended by the viewer at frame 260\n"), std::string::npos) << v.out;
    auto shot = engine::readPng(dir / "replay.png", &error);
    ASSERT_TRUE(shot) << error;
    // The red "REPLAY" mark, centred about 100 pixels from the top.
    int red = 0;
    for (int y = 70; y < 130; ++y)
        for (int x = 180; x < 360; ++x) {
            const engine::Color c = shot->pixel(x, y);
            red += c.r > 0.8f && c.g < 0.5f && c.b < 0.5f;
        }
    EXPECT_GT(red, 150) << "the REPLAY mark";
}

}  // namespace
