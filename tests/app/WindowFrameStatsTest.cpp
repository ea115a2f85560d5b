// --frame-stats: what the program prints at exit about its frames, in a real window (where the
// window says which frames it presented) and headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "tests/app/IntroSeen.h"
#include "tests/app/ProcessRunner.h"
#include "tests/app/TestDir.h"

namespace {

namespace fs = std::filesystem;

// The figures of a report: the first line's counts and the table's rows by name
// (wall, cpu, max wall, presented wall, presented cpu, presented max wall).
struct Report {
    long long frames = -1, presented = -1;
    double seconds = -1;
    std::map<std::string, std::vector<double>> rows;
};

Report parse(const std::string& err) {
    Report r;
    const auto at = err.find("frame stats: ");
    if (at == std::string::npos) return r;
    std::istringstream lines(err.substr(at));
    std::string line;
    std::getline(lines, line);
    std::sscanf(line.c_str(), "frame stats: %lld frames in %lf s", &r.frames, &r.seconds);
    if (const auto p = line.find("/s, "); p != std::string::npos)
        std::sscanf(line.c_str() + p + 4, "%lld", &r.presented);
    while (std::getline(lines, line)) {
        if (line.rfind("  ", 0) != 0) continue;
        // The name runs to the first number.
        const auto digit = line.find_first_of("0123456789");
        std::string name = line.substr(2, digit - 2);
        name.erase(name.find_last_not_of(' ') + 1);
        std::istringstream numbers(line.substr(digit));
        for (double v; numbers >> v;) r.rows[name].push_back(v);
    }
    return r;
}

const char* const kSteps[] = {"fixed steps", "updates", "draw list", "painting", "presenting"};

// The steps add up to the work (to the printed rounding), and work and wait to no more than
// the frames' span. `drawn`: the frames were drawn, so each built its draw list.
void expectSensibleSums(const Report& r, std::size_t column, bool drawn) {
    ASSERT_TRUE(r.rows.count("work (all but wait)")) << "no work row";
    double sum = 0;
    for (const char* step : kSteps) {
        ASSERT_TRUE(r.rows.count(step)) << step;
        ASSERT_GT(r.rows.at(step).size(), column) << step;
        EXPECT_GE(r.rows.at(step)[column], 0) << step;
        sum += r.rows.at(step)[column];
    }
    const double work = r.rows.at("work (all but wait)")[column == 0 ? 0 : 2];
    EXPECT_NEAR(sum, work, 0.01);
    if (drawn) {
        EXPECT_GT(r.rows.at("draw list")[column], 0) << "every frame builds its draw list";
    }
    if (column == 0) {
        // The span is printed to the millisecond, each row to the microsecond a frame.
        const double frames = static_cast<double>(r.frames);
        EXPECT_LE((work + r.rows.at("wait + events")[0]) * frames, r.seconds * 1000 + 0.5 + 0.002 * frames);
    }
}

}  // namespace

TEST(WindowFrameStats, AWindowRunSaysHowManyFramesItPresentedAndWhereTheirTimeWent) {
#ifndef RS_HAVE_SDL
    GTEST_SKIP() << "this build has no window";
#endif
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    testutil::TestDir files;
    const fs::path dir = files.path();
    const std::string data = (dir / "data").string();
    testutil::presetIntroSeen(data);
    // Counted from frame 21 (the menu's first frames left out) to frame 120, with a game under
    // way from frame 30: PLAY at (135, 254) of a 270 x 480 window.
    const fs::path script = dir / "script.txt";
    std::ofstream(script) << "21 measure\n30 click 135 254\n120 quit\n";
    auto r =
        testutil::runProcess({RS_BINARY, "--software-renderer", "--fixed-step", "--fast", "--screen", "270x480",
                              "--seed", "3", "--data-dir", data, "--input-script", script.string(), "--frame-stats"});
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(0, 2000);
    const Report report = parse(r.err);
    EXPECT_EQ(report.frames, 100) << r.err;
    EXPECT_GT(report.presented, 0) << r.err;
    EXPECT_LE(report.presented, report.frames);
    EXPECT_NE(r.err.find("\npresented work ms: p50 "), std::string::npos) << r.err;
    expectSensibleSums(report, 0, true);
    expectSensibleSums(report, 3, true);
}

TEST(Binary, HeadlessFrameStatsCountEveryFrameAndNoPresents) {
    testutil::TestDir files;
    auto r = testutil::runProcess(
        {RS_BINARY, "--headless", "--frames", "30", "--frame-stats", "--data-dir", (files.path() / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Report report = parse(r.err);
    EXPECT_EQ(report.frames, 30) << r.err;
    EXPECT_EQ(report.presented, -1) << "headless shows nothing: " << r.err;
    EXPECT_EQ(r.err.find("presented work"), std::string::npos) << r.err;
    expectSensibleSums(report, 0, false);
    // Without the option nothing is printed.
    auto quiet = testutil::runProcess(
        {RS_BINARY, "--headless", "--frames", "30", "--data-dir", (files.path() / "data").string()});
    EXPECT_EQ(quiet.err, "");
}
