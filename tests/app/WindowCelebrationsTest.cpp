// The game's celebrations in the real window's drawing: a bot plays the real scenes headless and
// the window's drawer paints the game-over frame of a new best with its burst of particles, and
// a "Chain x2" message rising over a game in progress. The pictures are kept for a person to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/Color32.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/UI.h"
#include "game/core/Celebraciones.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/objects/MensajeTexto.h"
#include "game/objects/ObjectPool.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "platform/sdl/SdlBackend.h"
#include "tests/app/TestDir.h"

namespace {

namespace fs = std::filesystem;

class WindowCelebrations : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
        fs::create_directories(dir / "data");
        engine::Log::setQuiet(true);
    }
    void TearDown() override { engine::Log::setQuiet(false); }

    // A message of the pool that is being shown, or nullptr.
    static game::MensajeTexto* shownMessage(engine::World& w) {
        for (game::MensajeTexto* m : w.findObjectsOfType<game::MensajeTexto>())
            if (m->gameObject().transform().parentObject() == nullptr) return m;
        return nullptr;
    }
    // The share of pixels in a box around (x, y) (origin top left) close to `c`.
    static double share(const engine::Image& img, int x, int y, int half, engine::Color c) {
        int hits = 0, all = 0;
        for (int py = std::max(0, y - half); py < std::min(img.height, y + half); ++py)
            for (int px = std::max(0, x - half); px < std::min(img.width, x + half); ++px, ++all) {
                const engine::Color p = img.pixel(px, py);
                hits += std::abs(p.r - c.r) < 0.12f && std::abs(p.g - c.g) < 0.12f && std::abs(p.b - c.b) < 0.16f;
            }
        return all ? static_cast<double>(hits) / all : 0;
    }
    testutil::TestDir files;
    const fs::path dir = files.path();
    engine::LogCapture log;
};

TEST_F(WindowCelebrations, AChainMessageRisesOverTheBoardAndANewBestBursts) {
    app::GameApp game;
    app::Options o;
    o.headless = true;
    o.seed = 15;
    o.dataDir = (dir / "data").string();
    std::string error;
    ASSERT_TRUE(game.start(o, &error)) << error;
    std::string why;
    sdl::WindowOptions wo;
    wo.softwareRenderer = true;
    auto window = sdl::SdlBackend::create(wo, &why);
    ASSERT_NE(window, nullptr) << why;
    engine::World& w = game.world();
    headless::HeadlessBackend backend;
    backend.setScreen(540, 960);
    for (int i = 0; i < 120 && (!game::ManagerUI::main || !game::ManagerGame::main); ++i) backend.run(w, 1);
    for (int i = 0; i < 600 && game::CPanel::uiAnimation > 0; ++i) backend.run(w, 1);
    ASSERT_NE(game::ManagerUI::main.get(), nullptr);
    game::ManagerUI::main->ShowPage("Game");
    auto* gm = game::ManagerGameSingleton::Instance();
    app::Bot bot;

    auto playToGameOver = [&] {
        for (int i = 0; i < 400000 && gm->gameState() != game::GameState::GAMEOVER; ++i) {
            backend.run(w, 1);
            bot.act(backend);
        }
    };

    // The first game over sets the first best score: the burst goes off.
    playToGameOver();
    ASSERT_EQ(gm->gameState(), game::GameState::GAMEOVER);
    backend.run(w, 15);
    auto effects = w.findObjectsOfType<engine::ParticleSystem>();
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_GT(effects[0]->particleCount(), 100);
    window->draw(w);
    const engine::Image over = window->capture();
    ASSERT_EQ(over.width, 540);
    std::string writeError;
    EXPECT_TRUE(engine::writePng(over, dir / "best.png", &writeError)) << writeError;
    backend.run(w, 150);
    EXPECT_TRUE(w.findObjectsOfType<engine::ParticleSystem>().empty()) << "the effect destroyed itself";
    for (int i = 0; i < 600 && game::CPanel::uiAnimation > 0; ++i) backend.run(w, 1);

    // A new game in progress, and the message the matching routine shows when a landing's
    // clearing reaches its second cycle (bot games chain too rarely to wait for one).
    game::ManagerUI::main->ShowPage("Game");
    for (int i = 0; i < 600 && game::CPanel::uiAnimation > 0; ++i) backend.run(w, 1);
    for (int i = 0; i < 300 && gm->gameState() != game::GameState::GAMEOVER; ++i) {
        backend.run(w, 1);
        bot.act(backend);
    }
    ASSERT_NE(gm->gameState(), game::GameState::GAMEOVER);
    const int before = game::ObjectPool::current->freeCount("MensajeTexto");
    game::Celebraciones::Cadena(1);
    EXPECT_EQ(game::ObjectPool::current->freeCount("MensajeTexto"), before) << "a single clearing cycle is no chain";
    game::Celebraciones::Cadena(2);
    game::MensajeTexto* message = shownMessage(w);
    ASSERT_NE(message, nullptr);
    const auto* text = message->gameObject().getComponentInChildren<engine::UIText>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text.rfind("Chain x", 0), 0u) << text->text;
    EXPECT_EQ(text->color, engine::Color32::from(game::Celebraciones::main->colorCadena).toColor());
    const engine::Ref<engine::Object> shown = &message->gameObject();
    backend.run(w, 12);  // 0.2 s into its rise
    window->draw(w);
    const engine::Image chain = window->capture();
    EXPECT_TRUE(engine::writePng(chain, dir / "chain.png", &writeError)) << writeError;
    const engine::Vec3 at = engine::Camera::main()->worldToScreenPoint(shown->transform().position());
    EXPECT_GT(share(chain, static_cast<int>(at.x), 960 - static_cast<int>(at.y), 30, text->color), 0.05)
        << "the message's letters where it stands, in its colour";
    backend.run(w, 48);  // 0.8 s after it was shown
    EXPECT_FALSE(shown->activeSelf()) << "back in the pool";
    EXPECT_EQ(shown->transform().parentObject(), game::ObjectPool::current->containerObject.get());
    for (const std::string& l : log.lines()) EXPECT_EQ(l.rfind("Error in ", 0), std::string::npos) << l;
}

}  // namespace
