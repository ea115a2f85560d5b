#pragma once
// The real scenes in a headless session of their own, driven as a player would: taps in the
// middle of buttons, frames, and waits for the pages' animations. The fixture of the tests of
// the game's pages and of its flow.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UI.h"
#include "engine/services/Ads.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "tests/app/IntroSeen.h"

namespace testutil {

class HeadlessGame : public ::testing::Test {
protected:
    // The session's data folder: <tmp>/runestack-<name>-<pid>, empty at the start and removed after.
    explicit HeadlessGame(const std::string& name)
        : dir(std::filesystem::temp_directory_path() / ("runestack-" + name + "-" + std::to_string(getpid()))) {}

    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override {
        engine::Screenshot::waitForWrites();  // no file is being written into the folder
        app.reset();
        engine::ads::setSdk(nullptr);
        std::filesystem::remove_all(dir);
    }

    // A new session on the real scenes at this screen size (the last one ends first), with its
    // first frames run and the pages still. introSeen: the how-to-play is marked as seen, after
    // the last session has saved its settings.
    void start(int width = 540, int height = 960, bool introSeen = false) {
        open(width, height, introSeen);
        frames(10);
        settle();
        ASSERT_NE(game::ManagerGame::main.get(), nullptr);
    }
    // The same session before its first frame.
    void open(int width = 540, int height = 960, bool introSeen = false) {
        app.reset();
        if (introSeen) presetIntroSeen(dir);
        app = std::make_unique<app::GameApp>();
        app::Options o;
        o.headless = true;
        o.seed = 11;
        o.dataDir = dir.string();
        o.screenWidth = width;
        o.screenHeight = height;
        backend.setScreen(width, height);
        std::string error;
        ASSERT_TRUE(app->start(o, &error)) << error;
    }
    void frames(int n) { backend.run(app->world(), n); }
    // Until no page is moving (at most ten seconds of game time).
    void settle() {
        for (int i = 0; i < 600 && game::CPanel::uiAnimation > 0; ++i) frames(1);
    }
    game::ManagerUI* ui() { return game::ManagerUI::main.get(); }
    game::GameState state() { return game::ManagerGameSingleton::Instance()->gameState(); }

    // Presses and releases the primary pointer in the middle of a button, as a player's tap.
    void tap(const std::string& path) {
        engine::Object* o = app->world().find(path);
        ASSERT_NE(o, nullptr) << path;
        const engine::Rect r = o->getComponent<engine::RectTransform>()->screenRect();
        const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
        backend.mouseDown(p);
        frames(1);
        backend.mouseUp(p);
        frames(1);
        settle();
    }
    void playUntilGameOver() {
        app::Bot bot;
        for (int i = 0; i < 400000 && state() != game::GameState::GAMEOVER; ++i) {
            frames(1);
            bot.act(backend);
        }
        ASSERT_EQ(state(), game::GameState::GAMEOVER);
        frames(600);  // the last clearing, the count-ups and the page clip
        settle();
    }

    std::filesystem::path dir;
    std::unique_ptr<app::GameApp> app;
    headless::HeadlessBackend backend;
};

}  // namespace testutil
