// The whole game loop on the real scenes, driven by clicks on the pages' buttons:
// menu, new game, pause, resume, game over, new game, menu, and a restart of the program.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UI.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyboardNavigation.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/toolbox/Carrusel.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerIntro.h"
#include "game/ui/ManagerUI.h"
#include "tests/app/HeadlessGame.h"

namespace {

using game::GameState;

class GameFlow : public testutil::HeadlessGame {
protected:
    GameFlow() : HeadlessGame("flow") {}

    // The how-to-play shows on a first start only; most tests begin where a player who has
    // seen it would.
    void launch(bool introSeen = true) {
        if (introSeen) testutil::presetIntroSeen(dir);
        start();
        if (HasFatalFailure()) return;
        ASSERT_EQ(ui()->currentPage, "Menu");
    }
    game::ManagerGame* mg() { return game::ManagerGame::main.get(); }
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

TEST_F(GameFlow, TheFirstStartShowsTheHowToPlayOnItsFirstPageAndSkipLeadsToTheMenu) {
    start();
    ASSERT_EQ(ui()->currentPage, "Intro") << "no stored flag: the how-to-play comes before the menu";
    engine::World& w = app->world();
    auto* intro = w.find("UI")->getComponent<game::ManagerIntro>();
    auto* carrusel = intro->carrusel.get();
    ASSERT_NE(carrusel, nullptr);
    EXPECT_EQ(carrusel->PageInView(), 0);
    EXPECT_FALSE(intro->botonJugar->activeSelf()) << "Play on the last page only";
    EXPECT_FLOAT_EQ(intro->puntos[0]->color.a, 1);
    EXPECT_LT(intro->puntos[1]->color.a, 1);
    EXPECT_FALSE(app->settings().hasKey(game::ManagerIntro::kClaveVista));

    // Keys and the wheel page it, with the click of the carousel.
    w.audio().clearEvents();
    backend.pressKey(engine::KeyCode::RightArrow);
    frames(1);
    backend.releaseKey(engine::KeyCode::RightArrow);
    backend.scroll({0, -1});
    frames(30);
    EXPECT_EQ(carrusel->PageInView(), 2);
    EXPECT_FLOAT_EQ(intro->puntos[2]->color.a, 1);
    int clicks = 0;
    for (const auto& e : w.audio().events()) clicks += e.clip == "CLICK2";
    EXPECT_EQ(clicks, 2);

    tap("Canvas/SafeArea/IntroPanel/SkipButton");
    EXPECT_EQ(ui()->currentPage, "Menu");
    EXPECT_EQ(state(), GameState::MAINMENU);
    EXPECT_EQ(app->settings().getInt(game::ManagerIntro::kClaveVista), 1);

    // A restart goes straight to the menu.
    launch(false);
}

TEST_F(GameFlow, PlayOnTheLastPageAndTheMenusQuestionMarkOpensItAgainOnItsFirstPage) {
    start();
    ASSERT_EQ(ui()->currentPage, "Intro");
    auto* intro = app->world().find("UI")->getComponent<game::ManagerIntro>();
    game::Carrusel* carrusel = intro->carrusel.get();
    // Swipes to the left, as a finger pages it, to the last page.
    for (int i = 0; i < 3; ++i) {
        backend.mouseDown({400, 500});
        frames(1);
        backend.mouseMove({330, 500});
        frames(1);
        backend.mouseUp({330, 500});
        frames(30);
    }
    ASSERT_EQ(carrusel->PageInView(), 3);
    ASSERT_TRUE(intro->botonJugar->activeSelf());
    tap("Canvas/SafeArea/IntroPanel/PlayButton");
    EXPECT_EQ(ui()->currentPage, "Menu");
    EXPECT_EQ(app->settings().getInt(game::ManagerIntro::kClaveVista), 1);

    tap("Canvas/SafeArea/MenuPanel/HelpButton");
    EXPECT_EQ(ui()->currentPage, "Intro");
    frames(30);
    EXPECT_EQ(carrusel->PageInView(), 0) << "opened again on its first page";
    EXPECT_FLOAT_EQ(carrusel->screenPosition, 0);
    tap("Canvas/SafeArea/IntroPanel/SkipButton");
    EXPECT_EQ(ui()->currentPage, "Menu");
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    EXPECT_EQ(state(), GameState::PLAYING);
}

// The arrow keys page the how-to-play and leave the keyboard focus alone; on the last page a
// shown focus stands on Play, and Return presses Play whether a focus is shown or not.
TEST_F(GameFlow, ArrowsPageTheHowToPlayOnlyAndReturnOnTheLastPagePressesPlay) {
    start();
    ASSERT_EQ(ui()->currentPage, "Intro");
    auto* intro = app->world().find("UI")->getComponent<game::ManagerIntro>();
    game::Carrusel* carrusel = intro->carrusel.get();
    auto* nav = app->world().find("Canvas")->getComponent<engine::KeyboardNavigation>();
    ASSERT_NE(nav, nullptr);
    auto key = [&](engine::KeyCode k) {
        backend.pressKey(k);
        frames(1);
        backend.releaseKey(k);
        frames(30);
    };
    auto focused = [&] { return nav->focus() ? nav->focus()->gameObject().name : std::string("none"); };

    // No focus shown: paging shows none, and Return on the last page is the page's main button.
    for (int page = 1; page <= 3; ++page) {
        key(engine::KeyCode::RightArrow);
        EXPECT_EQ(carrusel->PageInView(), page);
        EXPECT_EQ(focused(), "none");
    }
    ASSERT_TRUE(intro->botonJugar->activeSelf());
    // Skip made to do nothing: reaching the menu now says Play was pressed.
    auto* skip = app->world().find("Canvas/SafeArea/IntroPanel/SkipButton")->getComponent<engine::Button>();
    const auto skipCalls = skip->onClick;
    skip->onClick.clear();
    key(engine::KeyCode::Return);
    settle();
    EXPECT_EQ(ui()->currentPage, "Menu");
    skip->onClick = skipCalls;

    // A focus shown on Skip stays there while the arrows page, and moves onto Play on the last page.
    tap("Canvas/SafeArea/MenuPanel/HelpButton");
    ASSERT_EQ(ui()->currentPage, "Intro");
    frames(30);
    key(engine::KeyCode::Tab);
    EXPECT_EQ(focused(), "SkipButton");
    for (int page = 1; page <= 2; ++page) {
        key(engine::KeyCode::RightArrow);
        EXPECT_EQ(carrusel->PageInView(), page);
        EXPECT_EQ(focused(), "SkipButton") << "the arrows page the carousel, not the focus";
    }
    key(engine::KeyCode::RightArrow);
    EXPECT_EQ(carrusel->PageInView(), 3);
    EXPECT_EQ(focused(), "PlayButton");
    skip->onClick.clear();
    key(engine::KeyCode::Return);
    settle();
    EXPECT_EQ(ui()->currentPage, "Menu");
}

// At every window shape the page in view, the dots and both buttons are inside the window and
// apart from each other.
TEST_F(GameFlow, TheHowToPlayLaysOutAtEveryWindowShape) {
    struct Shape {
        int w, h;
    };
    auto inside = [](engine::Rect r, int w, int h) {
        return r.x >= 0 && r.y >= 0 && r.x + r.width <= w && r.y + r.height <= h;
    };
    auto apart = [](engine::Rect a, engine::Rect b) {
        return a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
    };
    for (Shape s : {Shape{540, 960}, Shape{1280, 720}, Shape{1600, 600}, Shape{400, 1000}, Shape{800, 800}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        std::filesystem::remove_all(dir);
        start(s.w, s.h);
        ASSERT_EQ(ui()->currentPage, "Intro");
        auto* intro = app->world().find("UI")->getComponent<game::ManagerIntro>();
        game::Carrusel* c = intro->carrusel.get();
        for (int i = 0; i < 3; ++i) c->Step(+1);
        frames(90);
        ASSERT_EQ(c->PageInView(), 3);
        auto rect = [&](engine::Object* o) { return o->getComponent<engine::RectTransform>()->screenRect(); };
        const engine::Rect page = c->introImages[3]->screenRect();
        const engine::Rect skip = rect(app->world().find("Canvas/SafeArea/IntroPanel/SkipButton"));
        const engine::Rect play = rect(intro->botonJugar.get());
        const engine::Rect dots = rect(app->world().find("Canvas/SafeArea/IntroPanel/Dots"));
        for (engine::Rect r : {page, skip, play, dots}) EXPECT_TRUE(inside(r, s.w, s.h));
        EXPECT_TRUE(apart(page, skip));
        EXPECT_TRUE(apart(page, play));
        EXPECT_TRUE(apart(page, dots));
        EXPECT_TRUE(apart(skip, play));
        EXPECT_TRUE(apart(dots, skip));
        EXPECT_TRUE(apart(dots, play));
        EXPECT_GT(page.height, s.h * 0.35f) << "the page in view is not shrunk to a thumbnail";
    }
}

}  // namespace
