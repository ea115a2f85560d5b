// The real scenes as a desktop player meets them: every page laid out inside the window and
// clear of the banner at four window shapes, the keys of the pages, the sound switches' icons,
// the stored best on the menu and the game-over result.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/render/Camera.h"
#include "engine/render/UI.h"
#include "engine/services/Ads.h"
#include "engine/services/TestAdNetwork.h"
#include "engine/ui/Button.h"
#include "engine/ui/KeyboardNavigation.h"
#include "game/audio/ManagerAudio.h"
#include "game/core/ManagerGame.h"
#include "game/core/Tablero.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "tests/app/HeadlessGame.h"

namespace {

using engine::KeyCode;
using game::GameState;

// Drives the real app through the headless backend. Tests reach a state by keys, taps or ShowPage
// and then read the live scene objects. Calling launch() again within a test plays a restart on
// the same stored data.
class DesktopPages : public testutil::HeadlessGame {
protected:
    DesktopPages() : HeadlessGame("pages") {}

    void launch(int width = 540, int height = 960) {
        start(width, height, true);
        // A failed assert inside start() ends only start(), so this check is needed to keep
        // launch() from reading the page of an app that did not come up.
        if (HasFatalFailure()) return;
        ASSERT_EQ(ui()->currentPage, "Menu");
    }
    void key(KeyCode k) {
        // The key is down for one whole frame and up for the next, so the game sees one press and
        // one release, and a second call with the same key counts as a new press.
        backend.pressKey(k);
        frames(1);
        backend.releaseKey(k);
        frames(1);
        settle();
    }
    // An object of the game-over box, also while it is switched off.
    engine::Object* overBox(const char* name) {
        engine::Object* box = app->world().find("Canvas/SafeArea/GameOverPanel/Box");
        engine::Transform* t = box ? box->transform().find(name) : nullptr;
        // Null means that the box or the named child is missing. The tests below use the result
        // without checking it, so a renamed object would crash them rather than fail an
        // expectation.
        return t ? &t->object() : nullptr;
    }
    std::string sprite(const std::string& path) {
        const engine::Object* o = app->world().find(path);
        const auto* img = o ? o->getComponent<engine::UIImage>() : nullptr;
        // An empty result stands for a missing object, image or sprite, and "?" further down for a
        // sprite that is none of the four icons. Both show up in a failed comparison as what they
        // are.
        if (!img || !img->sprite) return "";
        for (const char* name : {"icon_MusicOn", "icon_MusicOff", "icon_SoundOn", "icon_SoundOff"})
            if (img->sprite == app->world().assets().find<engine::Sprite>(name)) return name;
        return "?";
    }
};

constexpr const char* kMusicIcon = "Canvas/SafeArea/MenuPanel/Icons/MusicButton/Icon";
constexpr const char* kSoundIcon = "Canvas/SafeArea/MenuPanel/Icons/SoundButton/Icon";

TEST_F(DesktopPages, EveryPageFitsTheWindowAndClearsTheBannerAtAnyShape) {
    // The desktop test network, loading at once, so that its banner is up from the start.
    auto network = std::make_shared<engine::ads::TestAdNetwork>(engine::ads::TestAdNetwork::Timing{0, 0, 0});
    // Set before launch(), so that the app finds this network when it starts. The test keeps its
    // own pointer to ask for the banner afterwards.
    engine::ads::setSdk(network);
    struct Shape {
        int w, h;
    };
    for (const Shape s : {Shape{540, 960}, Shape{1080, 1920}, Shape{1280, 720}, Shape{2560, 1080}, Shape{540, 1260},
                          Shape{1260, 540}, Shape{900, 700}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        // Each shape gets a newly started app, so the layout is worked out for that size and not
        // carried over from the one before.
        launch(s.w, s.h);
        frames(5);
        ASSERT_TRUE(network->bannerVisible());
        // The area is asked for again with each screen, since the banner's size in pixels may
        // depend on the window. Its height must be above zero, or the test for the lower edge
        // would say nothing.
        const engine::Rect banner = network->bannerArea(app->world().screen());
        ASSERT_GT(banner.height, 0);
        // Screen y grows upwards here and the banner lies along the bottom, so its upper edge is
        // the lowest place a rectangle may start. The half pixel allows for rounding: in a window
        // 540 wide, edges from -0.5 to 540.5 pass.
        const auto inside = [&](const engine::Rect& r, const std::string& what) {
            EXPECT_GE(r.x, -0.5f) << what;
            EXPECT_LE(r.xMax(), s.w + 0.5f) << what;
            EXPECT_LE(r.yMax(), s.h + 0.5f) << what;
            EXPECT_GE(r.y, banner.yMax() - 0.5f) << what << " reaches under the banner";
        };
        for (const char* page : {"Menu", "Game", "WinPause", "GameOver"}) {
            // Pages are switched directly instead of played to, so the pause and game-over pages
            // can be measured without a game.
            ui()->ShowPage(page);
            frames(2);
            settle();
            ASSERT_EQ(ui()->currentPage, page);
            int buttons = 0;
            for (const engine::Button* b : app->world().findObjectsOfType<engine::Button>()) {
                inside(b->gameObject().getComponent<engine::RectTransform>()->screenRect(),
                       page + (" " + b->gameObject().path()));
                ++buttons;
            }
            // A page on which no button was found would pass the loop above without a single
            // check.
            EXPECT_GT(buttons, 0) << page;
            // Texts, titles and counters too: nothing of a page is cut.
            for (const engine::UIText* t : app->world().findObjectsOfType<engine::UIText>())
                if (const auto* r = t->gameObject().getComponent<engine::RectTransform>(); r && !t->text.empty())
                    inside(r->screenRect(), page + (" " + t->gameObject().path()));
        }
        // The board's cells, drawn by the camera, stand inside the window and above the banner.
        ui()->ShowPage("Game");
        frames(120);
        settle();
        const engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const engine::Object* cells = app->world().find("Tablero/cuadrosTablero");
        ASSERT_NE(cells, nullptr);
        // Each cell is taken as a square with sides of separacion, centred on its position, so it
        // reaches half that distance each way.
        const float half = game::Tablero::main->separacion / 2;
        int seen = 0;
        for (const engine::Object* c : cells->transform().childObjects()) {
            const engine::Vec3 p = c->transform().position();
            // Two opposite corners are projected and their difference gives the size on screen.
            // This relies on a camera that is not turned, so that lo stays the lower left corner.
            const engine::Vec3 lo = cam->worldToScreenPoint({p.x - half, p.y - half, p.z});
            const engine::Vec3 hi = cam->worldToScreenPoint({p.x + half, p.y + half, p.z});
            inside({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}, "board cell " + c->name);
            ++seen;
        }
        // Shows that the whole board was measured and that the loop did not run over an empty or
        // half-built one.
        EXPECT_EQ(seen, 64);
    }
}

TEST_F(DesktopPages, EscapeAndPPauseEscapeResumesOnlyTheMenuQuits) {
    launch();
    key(KeyCode::Return);  // PLAY is the menu's main button
    EXPECT_EQ(ui()->currentPage, "Game");
    EXPECT_EQ(state(), GameState::PLAYING);

    key(KeyCode::Escape);
    EXPECT_EQ(ui()->currentPage, "WinPause");
    EXPECT_EQ(state(), GameState::PAUSED);
    // The same key leaves the app from the menu, so the request flag is checked after presses on
    // other pages too.
    EXPECT_FALSE(app->world().application().quitRequested) << "Escape in a game never quits";
    key(KeyCode::Escape);
    EXPECT_EQ(ui()->currentPage, "Game");
    EXPECT_EQ(state(), GameState::PLAYING);
    // P is tried after Escape has resumed the game, so the pause page seen next can only come from
    // this key.
    key(KeyCode::P);
    EXPECT_EQ(ui()->currentPage, "WinPause");
    key(KeyCode::Space);  // RESUME is the pause page's main button
    EXPECT_EQ(ui()->currentPage, "Game");

    playUntilGameOver();
    EXPECT_EQ(ui()->currentPage, "GameOver");
    key(KeyCode::Escape);
    EXPECT_EQ(ui()->currentPage, "Menu");
    EXPECT_FALSE(app->world().application().quitRequested);
    // The second press counts because the first has already led back to the menu. Quitting is only
    // a request flag here, so the app can still be examined.
    key(KeyCode::Escape);
    EXPECT_TRUE(app->world().application().quitRequested) << "on the menu Escape is the back key";
}

TEST_F(DesktopPages, TabAndArrowsMoveAVisibleFocusOnPagesButNotDuringPlay) {
    launch();
    auto* nav = app->world().find("Canvas")->getComponent<engine::KeyboardNavigation>();
    ASSERT_NE(nav, nullptr);
    ASSERT_NE(nav->focusFrame.get(), nullptr);
    engine::Object* frame = &nav->focusFrame->gameObject();
    // The frame object exists from the start and is merely switched off, which is why its own
    // active flag is read.
    EXPECT_FALSE(frame->activeSelf()) << "no focus shown before a key moves it";

    key(KeyCode::Tab);
    ASSERT_NE(nav->focus(), nullptr);
    EXPECT_EQ(nav->focus()->gameObject().name, "PlayButton") << "the first key lands on the main button";
    EXPECT_TRUE(frame->activeSelf());
    EXPECT_EQ(nav->focus()->look(), engine::Button::Look::Highlighted);
    // All four comparisons are strict: the frame must stick out past the button on each side,
    // since one of equal size would not be seen around it.
    const engine::Rect fr = frame->getComponent<engine::RectTransform>()->screenRect();
    const engine::Rect pr = nav->focus()->gameObject().getComponent<engine::RectTransform>()->screenRect();
    EXPECT_LT(fr.x, pr.x);
    EXPECT_GT(fr.xMax(), pr.xMax());
    EXPECT_LT(fr.y, pr.y);
    EXPECT_GT(fr.yMax(), pr.yMax()) << "the frame stands around the focused button";

    key(KeyCode::DownArrow);
    ASSERT_NE(nav->focus(), nullptr);
    // The name is remembered rather than written into the test, so it does not depend on which
    // icon of the row takes the focus first.
    const std::string below = nav->focus()->gameObject().name;
    EXPECT_NE(below, "PlayButton");
    key(KeyCode::RightArrow);
    ASSERT_NE(nav->focus(), nullptr);
    EXPECT_NE(nav->focus()->gameObject().name, below) << "right moves along the row of icons";
    key(KeyCode::UpArrow);
    EXPECT_EQ(nav->focus()->gameObject().name, "PlayButton");

    // The focus is back on the play button, so Return starts the game, and the frame must vanish
    // with the menu.
    key(KeyCode::Return);
    EXPECT_EQ(state(), GameState::PLAYING);
    EXPECT_FALSE(frame->activeSelf());
    frames(60);  // the first block is in play
    // The y part of the block's matrix position is its column, the x part being left for the row.
    const float column = game::ManagerGame::main->posBlockMatriz.y;
    // The block is steered to a side that has room. From column 3 it goes left and 2 is expected;
    // from column 0 a left step would leave the board, so it goes right and 1 is expected.
    const bool left = column > 0;
    key(left ? KeyCode::LeftArrow : KeyCode::RightArrow);
    EXPECT_EQ(nav->focus(), nullptr) << "during play the arrows steer the block, not a focus";
    EXPECT_FALSE(frame->activeSelf());
    // The key is held for a single frame, so exactly one step is expected and no repeat.
    EXPECT_EQ(game::ManagerGame::main->posBlockMatriz.y, column + (left ? -1 : 1));
}

TEST_F(DesktopPages, SwitchIconsShowTheTruthOnClickAndAfterARestart) {
    launch();
    // First start: effects on, music silent, and the icons say so.
    EXPECT_TRUE(game::ManagerAudio::main->muteMusic);
    EXPECT_EQ(sprite(kMusicIcon), "icon_MusicOff");
    EXPECT_EQ(sprite(kSoundIcon), "icon_SoundOn");

    tap("Canvas/SafeArea/MenuPanel/Icons/MusicButton");
    EXPECT_FALSE(game::ManagerAudio::main->muteMusic);
    EXPECT_EQ(sprite(kMusicIcon), "icon_MusicOn");
    tap("Canvas/SafeArea/MenuPanel/Icons/SoundButton");
    // Mind the sense of the two flags: for music, false goes with the on icon, but for effects,
    // false goes with the off icon.
    EXPECT_FALSE(game::ManagerAudio::main->muteSound);
    EXPECT_EQ(sprite(kSoundIcon), "icon_SoundOff");

    // The second launch must read both switches back from storage. They were left in opposite
    // states, so swapped or default values would not pass.
    launch();
    EXPECT_EQ(sprite(kMusicIcon), "icon_MusicOn") << "music was switched on before the restart";
    EXPECT_EQ(sprite(kSoundIcon), "icon_SoundOff");
    // Tapping once more shows that the button also works from a restored off state, not only from
    // the first start's on state.
    tap("Canvas/SafeArea/MenuPanel/Icons/SoundButton");
    EXPECT_EQ(sprite(kSoundIcon), "icon_SoundOn");
}

TEST_F(DesktopPages, BestOnTheMenuAfterARestartAndTheGameOverResult) {
    launch();
    EXPECT_EQ(app->world().find("Canvas/SafeArea/HUD/BestScore")->getComponent<engine::UIText>()->text, "0");
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    playUntilGameOver();
    // The score is copied out as a number, and its text below as a string, because the next launch
    // replaces the app and the objects they came from.
    const float score = game::ManagerGame::main->cBaseContador->contador;
    ASSERT_GT(score, 0);
    // formatContador is used for the expected text, so the test checks which value is shown and
    // does not repeat how it is written.
    const std::string shown = game::formatContador(score, 0);
    EXPECT_EQ(overBox("FinalScore")->getComponent<engine::UIText>()->text, shown);
    EXPECT_TRUE(overBox("NewBest")->activeInHierarchy()) << "the first game with points is a new best";

    launch();
    const engine::Object* best = app->world().find("Canvas/SafeArea/HUD/BestScore");
    // Read before any tap, so the text can only come from the stored best and not from a game in
    // this session.
    EXPECT_EQ(best->getComponent<engine::UIText>()->text, shown) << "the stored best, before any game";

    // A game that stays under a high best is no new best.
    app->settings().setFloat("scoreMax", 1e6f);
    // The best of one million is in place before play begins, far above what the bot's game should
    // reach, so the mark for a new best has to stay off.
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    playUntilGameOver();
    EXPECT_FALSE(overBox("NewBest")->activeInHierarchy());
    EXPECT_EQ(overBox("FinalScore")->getComponent<engine::UIText>()->text,
              game::formatContador(game::ManagerGame::main->cBaseContador->contador, 0));
}

// The picture saved when a game ends is taken at the end of that very frame: the result on the
// page is the game's final score (not the page's text from before) and the new best is marked.
TEST_F(DesktopPages, TheGameOverPictureShowsTheFinalScoreAndTheNewBest) {
    launch();
    tap("Canvas/SafeArea/MenuPanel/PlayButton");
    app::Bot bot;
    // The loop is written out here so that no frame follows the one that ended the game: the state
    // is tested before each new frame. The bound stops a game that never ends, and the assert
    // below then reports it.
    for (int i = 0; i < 400000 && state() != GameState::GAMEOVER; ++i) {
        frames(1);
        bot.act(backend);
    }
    ASSERT_EQ(state(), GameState::GAMEOVER);
    // The frame that ended the game, whose picture was asked for, has just been drawn.
    const game::BaseContador* score = game::ManagerGame::main->cBaseContador.get();
    // A final score of zero would be no new best and might equal the page's earlier text, so the
    // checks below need points to mean anything.
    ASSERT_GT(score->total(), 0);
    EXPECT_EQ(overBox("FinalScore")->getComponent<engine::UIText>()->text, game::formatContador(score->total(), 0));
    EXPECT_TRUE(overBox("NewBest")->activeInHierarchy()) << "the first game with points is a new best";
    // Pictures may still be on their way to disk when the frame is over, so the file is looked for
    // only after the pending writes are done.
    engine::Screenshot::waitForWrites();
    // Only the file's presence is checked. What the picture shows is judged by the page's objects
    // above, read before another frame could change them.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "imagen.png"));
}

}  // namespace
