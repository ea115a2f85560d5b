// The whole game loop on the real scenes, driven by clicks on the pages' buttons:
// menu, new game, pause, resume, game over, new game, menu, and a restart of the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UI.h"
#include "engine/store/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyboardNavigation.h"
#include "game/core/BlockManager.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/objects/MensajeTexto.h"
#include "game/objects/ObjectPool.h"
#include "game/toolbox/Carrusel.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerIntro.h"
#include "game/ui/ManagerUI.h"
#include "game/ui/PagePictures.h"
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

// The how-to-play's very first frame, before the carousel's own, shows it as the next ones do:
// the first page in view with the next one beside it, one dot lit, no Play button, and only
// those two pages' pictures made.
TEST_F(GameFlow, TheHowToPlaysFirstFrameAlreadyShowsItsFirstPage) {
    open();
    frames(1);
    ASSERT_EQ(ui()->currentPage, "Intro");
    engine::World& w = app->world();
    auto* intro = w.find("UI")->getComponent<game::ManagerIntro>();
    game::Carrusel* carrusel = intro->carrusel.get();
    ASSERT_NE(carrusel, nullptr);
    EXPECT_FALSE(carrusel->started()) << "its first frame is the next one";
    EXPECT_FALSE(intro->botonJugar->activeSelf());
    EXPECT_FLOAT_EQ(intro->puntos[0]->color.a, 1);
    for (std::size_t i = 1; i < 4; ++i) EXPECT_LT(intro->puntos[i]->color.a, 1) << i;
    auto lib = w.assets().find<game::PagePictures>(game::PagePictures::kIntroPages);
    ASSERT_NE(lib, nullptr);
    float lastX = -1e9f;
    for (int i = 0; i < 4; ++i) {
        const engine::Rect r = carrusel->introImages[static_cast<std::size_t>(i)]->screenRect();
        EXPECT_GT(r.x, lastX + r.width * 0.5f) << "page " << i << " stands right of the one before";
        lastX = r.x;
        const bool inSight = r.xMax() > 0 && r.x < 540;
        EXPECT_EQ(inSight, i < 2) << i;
        EXPECT_EQ(lib->present(static_cast<std::size_t>(i)), i < 2) << i;
    }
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

// The pages' pictures are held only around the how-to-play: every page in sight has its
// picture on every frame, made ahead (never on the spot), those out of the way are let go, and
// the menu keeps the first ones ready for its "?".
TEST_F(GameFlow, TheHowToPlayHoldsOnlyThePicturesInSightOrNextAndTheMenuKeepsThoseOfItsFirstPage) {
    start();
    ASSERT_EQ(ui()->currentPage, "Intro");
    engine::World& w = app->world();
    auto lib = w.assets().find<game::PagePictures>(game::PagePictures::kIntroPages);
    ASSERT_NE(lib, nullptr);
    auto* intro = w.find("UI")->getComponent<game::ManagerIntro>();
    game::Carrusel* carrusel = intro->carrusel.get();
    ASSERT_EQ(carrusel->PageNumber(), 4);
    // Each page's picture: the image under it with one of the sprites made on request.
    std::vector<engine::UIImage*> pictures;
    for (int i = 0; i < 4; ++i) {
        std::vector<engine::UIImage*> images;
        carrusel->introImages[static_cast<std::size_t>(i)]->gameObject().getComponentsInChildren(images, true);
        for (engine::UIImage* image : images)
            if (lib->indexOf(image->sprite.get()) == i) pictures.push_back(image);
    }
    ASSERT_EQ(pictures.size(), 4u);
    auto held = [&] {
        std::string out;
        for (const engine::UIImage* p : pictures) out += p->sprite->image ? '#' : '.';
        return out;
    };
    // Pages drawn without their picture this frame (a plain rectangle instead).
    auto blank = [&] {
        std::string out;
        for (int i = 0; i < 4; ++i) {
            const engine::UIImage* p = pictures[static_cast<std::size_t>(i)];
            const engine::Rect r = p->gameObject().getComponent<engine::RectTransform>()->screenRect();
            const bool seen =
                p->gameObject().activeInHierarchy() && r.xMax() > 0 && r.x < 540 && r.yMax() > 0 && r.y < 960;
            if (seen && !p->sprite->image) out += std::to_string(i);
        }
        return out;
    };
    auto run = [&](int n, const char* what) {
        for (int f = 0; f < n; ++f) {
            frames(1);
            ASSERT_EQ(blank(), "") << what << ", frame " << f;
        }
    };
    EXPECT_EQ(held(), "##..") << "the first page and the next one beside it";
    for (int page = 1; page <= 3; ++page) {
        backend.pressKey(engine::KeyCode::RightArrow);
        run(1, "right");
        backend.releaseKey(engine::KeyCode::RightArrow);
        run(40, "gliding to the next page");
        ASSERT_EQ(carrusel->PageInView(), page);
    }
    EXPECT_EQ(held(), "..##") << "the first pages are let go once out of sight";
    backend.pressKey(engine::KeyCode::LeftArrow);
    run(1, "left");
    backend.releaseKey(engine::KeyCode::LeftArrow);
    run(40, "back a page");
    EXPECT_EQ(held(), ".###");

    tap("Canvas/SafeArea/IntroPanel/SkipButton");
    run(30, "the menu");
    EXPECT_EQ(ui()->currentPage, "Menu");
    // Made in the background: given a moment, they are there before "?" is pressed.
    for (int i = 0; i < 500 && held() != "##.."; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        frames(1);
    }
    EXPECT_EQ(held(), "##..") << "the menu keeps the pictures of the first page ready";
    tap("Canvas/SafeArea/MenuPanel/HelpButton");
    run(30, "opened again");
    EXPECT_EQ(carrusel->PageInView(), 0);
    EXPECT_EQ(held(), "##..");
    tap("Canvas/SafeArea/IntroPanel/SkipButton");
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    run(30, "a game");
    ASSERT_EQ(state(), GameState::PLAYING);
    EXPECT_EQ(held(), "....") << "none during a game";
    EXPECT_EQ(lib->madeLate(), 0) << "every picture was made ahead of being shown";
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

// One drop that clears twice, on a small board laid out under the game's first block: it lands
// beside two of its own in the bottom row, that run clears, the two blocks above sink into the
// gap and meet a third, and the second cycle raises "Chain x2" from the scene's pool; the first
// cycle alone is no chain. The message rises and goes back to the pool.
TEST_F(GameFlow, ADropThatClearsTwiceRaisesAChainMessageFromThePool) {
    using game::estadBlockTipo;
    using game::ManagerGame;
    launch();
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    ManagerGame* m = mg();
    for (int i = 0; i < 600 && !(m->currentBlock && m->estadoBlock == estadBlockTipo::moviendose); ++i) frames(1);
    ASSERT_EQ(m->estadoBlock, estadBlockTipo::moviendose);
    frames(1);  // the block's start has given it its value
    ASSERT_EQ(m->currentBlock->getComponent<game::BlockManager>()->numBlock, 0) << "a game's first block";
    ASSERT_LT(m->posBlockMatriz.x, 5) << "still high above the board";

    // Bottom row: 6 0 0 _, with two 6s on the 0s (6 is of another colour than 0).
    struct Cell {
        int r, c, v;
    };
    const Cell board[] = {{7, 0, 6}, {7, 1, 0}, {7, 2, 0}, {6, 1, 6}, {6, 2, 6}};
    for (const Cell& b : board) {
        engine::Object* o = app->world().instantiate(*m->BlockPiece, &m->BlockPadre->transform());
        o->transform().localPosition = {m->CalculateXTransform(b.c), m->CalculateYTransform(b.r), 0};
        m->blockTableroValores(b.r, b.c) = b.v;
        m->blockObjects(b.r, b.c) = o;
    }
    frames(1);  // their start picks a value at random: they carry the board's, as resting blocks do
    for (const Cell& b : board) m->blockObjects(b.r, b.c)->getComponent<game::BlockManager>()->numBlock = b.v;

    // The player steers the block to column 3 and drops it.
    auto key = [&](engine::KeyCode k) {
        backend.pressKey(k);
        frames(1);
        backend.releaseKey(k);
        frames(1);
    };
    const int from = static_cast<int>(m->posBlockMatriz.y);
    for (int i = 0; i < std::abs(3 - from); ++i)
        key(from < 3 ? engine::KeyCode::RightArrow : engine::KeyCode::LeftArrow);
    ASSERT_EQ(m->posBlockMatriz.y, 3);
    game::ObjectPool* pool = game::ObjectPool::current.get();
    ASSERT_NE(pool, nullptr);
    const int waiting = pool->freeCount("MensajeTexto");
    ASSERT_GT(waiting, 0);
    auto shown = [&]() -> game::MensajeTexto* {
        for (game::MensajeTexto* t : app->world().findObjectsOfType<game::MensajeTexto>())
            if (t->gameObject().transform().parentObject() == nullptr) return t;
        return nullptr;
    };
    key(engine::KeyCode::DownArrow);

    // The landing's first cycle runs in the frame it comes to rest: 0 0 0 cleared, no message.
    for (int i = 0; i < 120 && m->estadoBlock != estadBlockTipo::encontrando; ++i) frames(1);
    ASSERT_EQ(m->estadoBlock, estadBlockTipo::encontrando);
    for (int c = 1; c < 4; ++c) EXPECT_EQ(m->blockTableroValores(7, c), ManagerGame::vacia) << c;
    EXPECT_EQ(m->blockTableroValores(6, 1), 6) << "not yet sunk";
    EXPECT_EQ(shown(), nullptr) << "one clearing cycle is no chain";
    EXPECT_EQ(pool->freeCount("MensajeTexto"), waiting);

    // The collapse makes 6 6 6 in the bottom row; the second cycle clears it with the message.
    game::MensajeTexto* message = nullptr;
    for (int i = 0; i < 120 && !(message = shown()); ++i) frames(1);
    ASSERT_NE(message, nullptr) << "no chain message";
    EXPECT_EQ(pool->freeCount("MensajeTexto"), waiting - 1) << "taken from the pool";
    const auto* text = message->gameObject().getComponentInChildren<engine::UIText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Chain x2");
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m->blockTableroValores(7, c), ManagerGame::vacia) << c;
    const float y = message->transform().position().y;
    frames(12);
    EXPECT_GT(message->transform().position().y, y + 0.5f) << "it rises";
    frames(60);
    EXPECT_FALSE(message->gameObject().activeSelf());
    EXPECT_EQ(pool->freeCount("MensajeTexto"), waiting) << "back in the pool";
    EXPECT_EQ(m->cBaseContador->total(), 60) << "two runs of three";
}

}  // namespace
