// A finished game is kept as a replay a moment after its game over, or at once when the
// session ends before that moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "app/KeptGames.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UI.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/CPanel.h"
#include "tests/app/IntroSeen.h"

namespace {

using game::GameState;

TEST(KeptGames, AGameOverIsKeptLaterOrAtOnceWhenTheSessionEndsFirst) {
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-kept-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    testutil::presetIntroSeen(dir);
    {
        headless::HeadlessBackend backend;
        backend.setScreen(540, 960);
        app::GameApp game;
        app::Options o;
        o.headless = true;
        o.seed = 5;
        o.dataDir = dir.string();
        std::string error;
        ASSERT_TRUE(game.start(o, &error)) << error;
        engine::replay::Writer writer(engine::replay::Header{});
        app::KeptGames kept(writer, dir);
        auto step = [&] {
            backend.run(game.world(), 1);
            kept.afterFrame(game.world());
        };
        for (int i = 0; i < 60 || (i < 600 && game::CPanel::uiAnimation > 0); ++i) step();
        // The menu's Play, pressed as a player taps it.
        engine::Object* play = game.world().find("Canvas/SafeArea/MenuPanel/PlayButton");
        ASSERT_NE(play, nullptr);
        const engine::Rect r = play->getComponent<engine::RectTransform>()->screenRect();
        backend.mouseDown({r.x + r.width / 2, r.y + r.height / 2});
        step();
        backend.mouseUp({r.x + r.width / 2, r.y + r.height / 2});
        for (int i = 0; i < 1 || (i < 600 && game::CPanel::uiAnimation > 0); ++i) step();
        auto state = [] { return game::ManagerGameSingleton::Instance()->gameState(); };
        ASSERT_EQ(state(), GameState::PLAYING);
        app::Bot bot;
        for (int i = 0; i < 400000 && state() != GameState::GAMEOVER; ++i) {
            step();
            bot.act(backend);
        }
        ASSERT_EQ(state(), GameState::GAMEOVER);
        const auto last = app::KeptGames::lastFile(dir);
        // Within the moment after the game over nothing is kept yet...
        for (int i = 0; i < 30; ++i) step();
        EXPECT_FALSE(std::filesystem::exists(last));
        // ...and a session ending now (the window closed) keeps it there and then.
        kept.keepPending(game.world());
        auto kept1 = engine::replay::Reader::open(last, &error);
        ASSERT_TRUE(kept1) << error;
        EXPECT_GE(kept1->header().score, 0);
        EXPECT_TRUE(std::filesystem::exists(app::KeptGames::bestFile(dir)));
        // Kept once: the same game over does not write again when its moment comes.
        std::filesystem::remove(last);
        for (int i = 0; i < 150; ++i) step();
        EXPECT_FALSE(std::filesystem::exists(last));
        engine::Screenshot::waitForWrites();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
