// Replays across the two backends, with the real binary: a window game played by an input
// script is recorded and kept, then played back headless; a headless recording is played back
// in the window. Both give the same log lines, in order, and the same scores.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/replay/ReplayFile.h"
#include "engine/store/Settings.h"
#include "tests/app/ProcessRunner.h"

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
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        dir = fs::temp_directory_path() / "runestack-window-replay";  // kept for a person to look at
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    fs::path dir;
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
    auto played = testutil::runProcess({RS_BINARY, "--software-renderer", "--seed", "3", "--data-dir", data.string(),
                                        "--input-script", (dir / "script.txt").string(), "--record", file.string()});
    ASSERT_EQ(played.exitCode, 0) << played.err.substr(0, 2000);
    const auto windowLines = gameLines(played.err);
    ASSERT_NE(std::find(windowLines.begin(), windowLines.end(), "GAMEOVER"), windowLines.end());

    std::string error;
    auto last = engine::replay::Reader::open(data / "last.replay", &error);
    ASSERT_TRUE(last) << error;
    EXPECT_EQ(last->header().backend, "window");
    EXPECT_GT(last->header().from, 0u) << "where the game began";
    EXPECT_TRUE(fs::exists(data / "best.replay")) << "the first kept game is the best so far";
    const float best = engine::Settings(data / "settings.txt").getFloat("scoreMax", -1);

    auto replayed = testutil::runProcess({RS_BINARY, "--replay", file.string(), "--headless", "--fast"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err.substr(0, 2000);
    EXPECT_EQ(gameLines(replayed.err), windowLines) << "every log line, in order";
    const auto m = scoreLine(replayed.out);
    ASSERT_FALSE(m.empty()) << replayed.out;
    EXPECT_EQ(std::stoll(m[1]), last->header().score) << "the final score";
    EXPECT_EQ(std::stof(m[2]), best) << "the stored best";
    EXPECT_EQ(std::stoull(m[3]), 2480u);

    // The kept game alone plays back to the same score.
    auto kept = testutil::runProcess({RS_BINARY, "--replay", (data / "best.replay").string(), "--headless", "--fast"});
    ASSERT_EQ(kept.exitCode, 0) << kept.err.substr(0, 2000);
    const auto k = scoreLine(kept.out);
    ASSERT_FALSE(k.empty()) << kept.out;
    EXPECT_EQ(std::stoll(k[1]), last->header().score);
}

TEST_F(WindowReplay, AHeadlessRecordingPlaysBackInTheWindow) {
    const fs::path file = dir / "headless.replay";
    // The bot plays 1500 frames (25 s) of a game that has not ended by then: the run says so
    // and keeps the recording.
    auto recorded = testutil::runProcess({RS_BINARY, "--headless", "--autoplay", "--frames", "1500", "--seed", "12",
                                          "--data-dir", (dir / "data").string(), "--record", file.string()});
    ASSERT_TRUE(fs::exists(file)) << recorded.err.substr(0, 2000);
    const auto lines = gameLines(recorded.err);
    ASSERT_GT(lines.size(), 20u);

    auto window = testutil::runProcess({RS_BINARY, "--software-renderer", "--replay", file.string()});
    ASSERT_EQ(window.exitCode, 0) << window.err.substr(0, 2000);
    EXPECT_EQ(gameLines(window.err), lines) << "every log line, in order";
    auto headless = testutil::runProcess({RS_BINARY, "--replay", file.string(), "--headless", "--fast"});
    ASSERT_EQ(headless.exitCode, 0);
    const auto w = scoreLine(window.out), h = scoreLine(headless.out);
    ASSERT_FALSE(w.empty()) << window.out;
    ASSERT_FALSE(h.empty()) << headless.out;
    EXPECT_EQ(w.str(), h.str()) << "the same score, best and frames";
    EXPECT_GT(std::stoll(w[1]), 0) << "the bot scored in 25 seconds";
}

}  // namespace
