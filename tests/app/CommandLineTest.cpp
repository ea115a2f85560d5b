/*
 * Checks the command line at two levels: the parser called directly on argument lists, then the
 * built program started as a child process and judged by its exit code, standard output and
 * standard error. The parser reports a problem through an error text that is empty on success. The
 * program tests expect exit code 2 for a bad command line and 1 for a start that fails later.
 * Nearly all runs that start the game get a data directory of their own under a cleared path, so
 * nothing stored by one changes another.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "tests/app/IntroSeen.h"
#include "tests/app/ProcessRunner.h"

using app::parseCommandLine;

TEST(CommandLine, ParsesTheOptionsAndRefusesBadOnesWithAMessage) {
    auto ok =
        parseCommandLine({"--headless", "--frames", "600", "--seed", "42", "--screen", "1080x1920", "--games", "3"});
    // An empty error stands for success, so it is checked before the options are read.
    ASSERT_EQ(ok.error, "");
    EXPECT_TRUE(ok.options.headless);
    EXPECT_EQ(ok.options.frames, 600);
    EXPECT_EQ(ok.options.seed, 42u);
    EXPECT_EQ(ok.options.screenWidth, 1080);
    EXPECT_EQ(ok.options.screenHeight, 1920);
    EXPECT_EQ(ok.options.games, 3);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    // Each expected text is only the start of the message. "--frames" at the end of the line has
    // no value at all, while "--frames=" has an empty one, and the two are told apart.
    // "--headless" takes no value, so a following "600" is left over as an unexpected argument.
    const Case bad[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "-3"}, "--frames wants a whole number >= 0, not '-3'"},
        {{"--seed", "x"}, "--seed wants a whole number"},
        {{"--screen", "540"}, "--screen wants WIDTHxHEIGHT"},
        {{"--games", "0"}, "--games wants a whole number >= 1"},
        {{"--fly"}, "unrecognized option '--fly'"},
        {{"-x"}, "unrecognized option '-x'"},
        {{"--frames="}, "--frames wants a whole number >= 0, not ''"},
        {{"--headless=yes"}, "option '--headless' takes no value"},
        {{"--fly=1"}, "unrecognized option '--fly'"},
        {{"game.json"}, "unexpected argument 'game.json' (runestack takes only options"},
        {{"--headless", "600"}, "unexpected argument '600'"},
    };
    // rfind with position 0 can match only at the very start, so the result is 0 exactly when the
    // message begins with the expected text.
    for (const auto& c : bad) EXPECT_EQ(parseCommandLine(c.args).error.rfind(c.error, 0), 0u) << c.error;
}

TEST(CommandLine, TakesValuesAttachedWithAnEqualsSignAsWellAsSeparate) {
    const auto a =
        parseCommandLine({"--frames=600", "--screen=1280x720", "--data-dir=/tmp/a=b", "--verbose", "--test-ads"});
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.options.frames, 600);
    EXPECT_EQ(a.options.screenWidth, 1280);
    EXPECT_EQ(a.options.screenHeight, 720);
    EXPECT_EQ(a.options.dataDir, "/tmp/a=b") << "only the first '=' splits";
    EXPECT_TRUE(a.options.verbose);
    EXPECT_TRUE(a.options.testAds);
    // The separate form must give the same numbers as the attached one, and the flags left out
    // here must read false.
    const auto b = parseCommandLine({"--frames", "600", "--screen", "1280x720"});
    ASSERT_EQ(b.error, "");
    EXPECT_EQ(b.options.frames, a.options.frames);
    EXPECT_EQ(b.options.screenWidth, a.options.screenWidth);
    EXPECT_FALSE(b.options.verbose);
    EXPECT_FALSE(b.options.testAds) << "no ads unless asked for";
}

namespace {
std::string dataDir(const char* name) {
    // Process id and test name together keep the paths apart. The directory is removed but not
    // created again, so a caller that wants files in it has to create it first.
    auto d = std::filesystem::temp_directory_path() / ("runestack-cli-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(d);
    return d.string();
}
}  // namespace

TEST(Binary, HelpVersionAndABadOption) {
    auto help = testutil::runProcess({RS_BINARY, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    auto version = testutil::runProcess({RS_BINARY, "--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the program's name is compared, so the test holds when the version number changes.
    EXPECT_EQ(version.out.rfind("runestack ", 0), 0u);
    auto bad = testutil::runProcess({RS_BINARY, "--nope"});
    EXPECT_EQ(bad.exitCode, 2);
    // The whole text is compared here, which also shows that nothing else reaches standard error.
    EXPECT_EQ(bad.err, "runestack: unrecognized option '--nope'\nTry 'runestack --help' for more information.\n");
    auto bare = testutil::runProcess({RS_BINARY, "play"});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err.rfind("runestack: unexpected argument 'play'", 0), 0u) << bare.err;
    EXPECT_NE(bare.err.find("\nTry 'runestack --help' for more information.\n"), std::string::npos) << bare.err;
}

TEST(Binary, RunsTheBaseSceneHeadlessForSixHundredFrames) {
    auto r = testutil::runProcess({RS_BINARY, "--headless", "--frames", "600", "--data-dir", dataDir("frames")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "") << "only warnings and errors reach standard error by default";
    const std::string verbose = dataDir("verbose");
    // This has to come after dataDir(), which would wipe the preset, and before the process starts
    // and reads it.
    testutil::presetIntroSeen(verbose);  // the menu, past the first start's how-to-play
    auto v = testutil::runProcess({RS_BINARY, "--headless", "--frames=600", "--verbose", "--data-dir", verbose});
    EXPECT_EQ(v.exitCode, 0) << v.err;
    // The line breaks on both sides make this match a complete line, so a prefix added to verbose
    // output would fail it.
    EXPECT_NE(v.err.find("\nload EscenaGame\n"), std::string::npos) << "--verbose: every line, as it stands";
    EXPECT_NE(v.err.find("\nMAINMENU\n"), std::string::npos) << v.err.substr(0, 400);
}

TEST(Binary, AutoplayWithASeedIsRepeatable) {
    // Both runs start from an empty directory of their own. With a shared one the second would
    // find what the first had stored and could differ despite the same seed.
    auto a = testutil::runProcess({RS_BINARY, "--headless", "--autoplay", "--seed", "5", "--data-dir", dataDir("a")});
    auto b = testutil::runProcess({RS_BINARY, "--headless", "--autoplay", "--seed", "5", "--data-dir", dataDir("b")});
    ASSERT_EQ(a.exitCode, 0) << a.err.substr(0, 400);
    EXPECT_EQ(a.out, b.out);
    // Equal outputs alone could both be empty, so the result line is looked for as well.
    EXPECT_NE(a.out.find("score "), std::string::npos) << a.out;
    EXPECT_NE(a.out.find(" blocks "), std::string::npos) << a.out;
}

TEST(Binary, ASceneDirectoryThatCannotBeListedIsReportedInOneLine) {
    const std::filesystem::path data = dataDir("noscene");
    std::filesystem::create_directories(data);
    // An ordinary file that is passed as the scene directory in the last case.
    const std::string file = (data / "scenes.json").string();
    std::ofstream(file) << "{}";
    // A single name of 300 characters is over the usual limit of 255, so the system refuses the
    // path itself instead of reporting it as absent.
    const std::string tooLong = "/" + std::string(300, 'a');
    struct Case {
        std::string dir, why;
    };
    for (const Case& c : {Case{"/nonexistent", "no such directory"}, Case{tooLong, "File name too long"},
                          Case{file, "not a directory"}}) {
        auto r = testutil::runProcess(
            {RS_BINARY, "--headless", "--frames", "1", "--scenes", c.dir, "--data-dir", (data / "d").string()});
        EXPECT_EQ(r.exitCode, 1) << c.why;
        // The full comparison holds the report to one line that names the option, the path and the
        // cause.
        EXPECT_EQ(r.err, "runestack: --scenes " + c.dir + ": " + c.why + "\n");
    }
    std::filesystem::remove_all(data);
}

TEST(Binary, ASceneDirectoryReplacesTheBuiltInScenesOfItsFilesOnly) {
    const std::filesystem::path dir = dataDir("scenes");
    // The directory also holds the data directory "d" of both runs, so the first run shows that a
    // directory without scene files leaves the built-in scenes in use.
    std::filesystem::create_directories(dir);
    // Without a file of its own the built-in scenes play.
    auto builtIn = testutil::runProcess({RS_BINARY, "--headless", "--verbose", "--frames", "5", "--scenes",
                                         dir.string(), "--data-dir", (dir / "d").string()});
    EXPECT_EQ(builtIn.exitCode, 0) << builtIn.err;
    EXPECT_NE(builtIn.err.find("load EscenaGame"), std::string::npos) << builtIn.err;
    // A file of the directory is the one read: here a broken one, refused by its path.
    std::ofstream(dir / "EscenaBase.json") << "{ \"objects\": [ }";
    auto broken = testutil::runProcess(
        {RS_BINARY, "--headless", "--frames", "5", "--scenes", dir.string(), "--data-dir", (dir / "d").string()});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_NE(broken.err.find("Scene file " + (dir / "EscenaBase.json").string() + ": line 1"), std::string::npos)
        << broken.err;
}

TEST(Binary, WithoutADisplayTheWindowSaysSoInOneLineAndPointsToHeadless) {
    // X11 and Wayland programs find their display through these two variables, so the child has to
    // run without them even when the tests are started from a desktop.
    auto r = testutil::runProcess({RS_BINARY, "--data-dir", dataDir("nodisplay")}, {"DISPLAY", "WAYLAND_DISPLAY"});
    EXPECT_EQ(r.exitCode, 1);
#ifdef RS_HAVE_SDL
    EXPECT_EQ(r.err.rfind("runestack: no display available", 0), 0u) << r.err;
#else
    EXPECT_EQ(r.err.rfind("runestack: this build has no window support", 0), 0u) << r.err;
#endif
    EXPECT_NE(r.err.find("--headless"), std::string::npos);
    // Counting line breaks shows that no log lines from loading come before or after the message.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << "one line, before anything is loaded: " << r.err;
}
