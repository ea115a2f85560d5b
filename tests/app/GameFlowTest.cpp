// The whole game loop on the real scenes, driven by clicks on the pages' buttons:
// menu, new game, pause, resume, game over, new game, menu, and a restart of the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Screenshot.h"
#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/render/UI.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"

namespace {

using game::GameState;

class GameFlow : public ::testing::Test {
protected:
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("runestack-flow-" + std::to_string(getpid()));
    std::unique_ptr<app::GameApp> app;
    headless::HeadlessBackend backend;

    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override {
        engine::Screenshot::waitForWrites();  // no file is being written into the folder
        app.reset();
        std::filesystem::remove_all(dir);
    }

    void launch() {
        app.reset();
        app = std::make_unique<app::GameApp>();
        app::Options o;
        o.headless = true;
        o.seed = 11;
        o.dataDir = dir.string();
        std::string error;
        ASSERT_TRUE(app->start(o, &error)) << error;
        frames(10);
        settle();
        ASSERT_NE(game::ManagerGame::main.get(), nullptr);
        ASSERT_EQ(ui()->currentPage, "Menu");
    }
    void frames(int n) { backend.run(app->world(), n); }
    void settle() {
        for (int i = 0; i < 600 && game::CPanel::uiAnimation > 0; ++i) frames(1);
    }
    game::ManagerUI* ui() { return game::ManagerUI::main.get(); }
    GameState state() { return game::ManagerGameSingleton::Instance()->gameState(); }
    game::ManagerGame* mg() { return game::ManagerGame::main.get(); }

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
        for (int i = 0; i < 400000 && state() != GameState::GAMEOVER; ++i) {
            frames(1);
            bot.act(backend);
        }
        ASSERT_EQ(state(), GameState::GAMEOVER);
        frames(600);  // the last clearing, the count-ups and the page clip
        settle();
    }
};

TEST_F(GameFlow, MenuGamePauseResumeGameOverNewGameMenuAndARestart) {
    launch();
    EXPECT_EQ(state(), GameState::MAINMENU);

    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    EXPECT_EQ(ui()->currentPage, "Game");
    EXPECT_EQ(state(), GameState::PLAYING);
    app::Bot bot;
    for (int i = 0; i < 900; ++i) {
        frames(1);
        bot.act(backend);
    }
    ASSERT_EQ(state(), GameState::PLAYING);

    tap("Canvas/SafeArea/GamePanel/PauseButton");
    EXPECT_EQ(ui()->currentPage, "WinPause");
    EXPECT_EQ(state(), GameState::PAUSED);
    const auto board = mg()->blockTableroValores.cells;
    const auto cell = mg()->posBlockMatriz;
    engine::Ref<engine::Object> falling = mg()->currentBlock;
    const auto routines = app->world().routineCount();
    frames(180);
    EXPECT_EQ(mg()->posBlockMatriz, cell) << "game time stands still on the pause page";

    tap("Canvas/SafeArea/PausePanel/Box/ResumeButton");
    EXPECT_EQ(ui()->currentPage, "Game");
    EXPECT_EQ(state(), GameState::PLAYING);
    EXPECT_EQ(mg()->blockTableroValores.cells, board);
    EXPECT_EQ(mg()->currentBlock, falling);
    EXPECT_TRUE(mg()->isRoutineRunning("BaseSessionGame"));
    EXPECT_LE(app->world().routineCount(), routines + 2) << "no second play routine";

    playUntilGameOver();
    EXPECT_EQ(ui()->currentPage, "GameOver");
    const float firstScore = mg()->cBaseContador->contador;
    ASSERT_GT(firstScore, 0);
    EXPECT_FLOAT_EQ(app->settings().getFloat("scoreMax"), firstScore);
    engine::Screenshot::waitForWrites();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "imagen.png"));

    tap("Canvas/SafeArea/GameOverPanel/Box/AgainButton");
    EXPECT_EQ(state(), GameState::PLAYING);
    EXPECT_EQ(mg()->cBaseContador->contador, 0);
    EXPECT_LE(mg()->Level, 1);
    int placed = 0;
    for (int v : mg()->blockTableroValores.cells) placed += v != game::ManagerGame::vacia;
    EXPECT_EQ(placed, 0) << "a new game starts from a clear board";

    tap("Canvas/SafeArea/GamePanel/PauseButton");
    tap("Canvas/SafeArea/PausePanel/Box/MenuButton");
    EXPECT_EQ(ui()->currentPage, "Menu");
    EXPECT_EQ(state(), GameState::MAINMENU);
    EXPECT_FALSE(mg()->isRoutineRunning("BaseSessionGame"));

    // A new process with the same data directory keeps the best score.
    launch();
    EXPECT_FLOAT_EQ(app->settings().getFloat("scoreMax"), firstScore);
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    frames(240);
    EXPECT_FLOAT_EQ(mg()->cBaseContadorScore->contador, firstScore) << "the best counts up from 0 to the stored best";
}

}  // namespace
