// The window's sessions in one process, stepped a frame at a time as the web page steps them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "engine/services/Application.h"
#include "tests/app/IntroSeen.h"
#include "tests/app/TestDir.h"

namespace {

namespace fs = std::filesystem;

// Drives one WindowRun through a running game, a request to watch a kept game that cannot be read,
// and the game that takes over. The damaged replay is on disk before the window opens, and the
// first GameApp is handed to the run, so from then on games are reached through current(). Stderr
// is captured around the single frame that handles the request, so the message has to appear in
// that frame.
TEST(WindowRun, AKeptGameThatCannotBeReadIsOneLineAndAFreshGameFollows) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    testutil::TestDir files;
    const fs::path data = files.path() / "data", best = data / "best.replay";
    testutil::presetIntroSeen(data);
    const std::string damaged = "RSREPLAY cut short";
    // The stream is a temporary, so the bytes are flushed and the file closed at the end of this
    // statement, before a game can open it.
    std::ofstream(best, std::ios::binary) << damaged;

    app::Options options;
    options.dataDir = data.string();
    options.seed = 5;
    options.softwareRenderer = true;
    options.fixedStep = true;
    options.fast = true;
    auto game = std::make_unique<app::GameApp>();
    std::string error;
    ASSERT_TRUE(game->openWindow(options, &error)) << error;
    ASSERT_TRUE(game->start(options, &error)) << error;
    app::WindowRun run(std::move(game), options);
    int rc = -1;
    ASSERT_TRUE(run.begin(&rc)) << rc;
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(run.frame());
    app::GameApp* first = run.current();

    // WATCH BEST, as the game-over page's button asks for it.
    first->world().application().watchRequested = true;
    testing::internal::CaptureStderr();
    // Held in a variable, because a failing ASSERT here would return from the test with stderr
    // still captured.
    const bool goesOn = run.frame();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(goesOn) << "a fresh game runs after the refusal: " << err;
    EXPECT_NE(err.find("runestack: " + best.string()), std::string::npos) << err;
    app::GameApp* fresh = run.current();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->replaying());
    EXPECT_EQ(fresh->dirs().data, data) << "the fresh game plays with the player's own files";
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(run.frame());
    EXPECT_EQ(run.end(), 0);
    std::ifstream in(best, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged) << "the file is left as it was";
}

}  // namespace
