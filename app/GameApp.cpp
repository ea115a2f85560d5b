#include "app/GameApp.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/Bot.h"
#include "app/SceneSources.h"
#include "app/assets/ArtGen.h"
#include "app/assets/GameAssets.h"
#include "app/showcase/ShowcaseGrid.h"
#include "app/showcase/WidgetDemos.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/Registry.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "platform/headless/HeadlessBackend.h"

#if defined(RS_HAVE_SDL) && __has_include("platform/sdl/SdlBackend.h")
#include "engine/services/TestAdNetwork.h"
#include "platform/sdl/InputScript.h"
#include "platform/sdl/SdlBackend.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/Screenshot.h"
#define RS_WINDOW 1
#endif

namespace app {

namespace {
constexpr const char* kShowcaseScene = "EscenaShowcase";
}

bool GameApp::start(const Options& options, std::string* error) {
    world_.makeCurrent();
    dirs_ = engine::resolveAppDirs(options.dataDir ? std::optional<std::filesystem::path>(*options.dataDir)
                                                   : std::nullopt);
    settings_ = std::make_unique<engine::Settings>(dirs_.data / "settings.txt");
    world_.setSettings(settings_.get());
    world_.setDataDirectory(dirs_.data);
    world_.setCacheDirectory(dirs_.cache);
    engine::Random::seed(options.seed.value_or(static_cast<std::uint32_t>(std::random_device{}())));

    engine::registerBuiltinComponents();
    game::registerGameComponents();
    engine::ComponentRegistry::add<ShowcaseCell>();
    engine::ComponentRegistry::add<ShowcaseGrid>();
    registerGameAssets(world_.assets());
    registerWidgetDemos(world_.assets());

    const std::vector<const char*> scenes =
        options.showcase ? std::vector<const char*>{kShowcaseScene} : std::vector<const char*>{"EscenaBase", "EscenaGame"};
    if (!registerScenes(world_, options.sceneDir, scenes, error)) return false;
    world_.screen().width = options.screenWidth;
    world_.screen().height = options.screenHeight;
    if (options.showcase) {
        if (!world_.loadScene(kShowcaseScene)) {
            *error = "the showcase scene could not be loaded (see the log above)";
            return false;
        }
        return true;
    }
    if (!world_.loadScene("EscenaBase")) {
        *error = "the base scene could not be loaded (see the log above)";
        return false;
    }
    // The base scene pulls in the game scene, as a start-up control would.
    game::ManagerGameSingleton::Instance()->Initialize();
    return true;
}

int GameApp::runAutoplay(headless::HeadlessBackend& backend, const Options& options) {
    // Plays through the game states as a player would through the pages: "Game" from the menu,
    // the bot until the game-over page, "Game" again, and the menu after the last game.
    auto step = [&] { world_.frame(backend); };
    auto waitForPages = [&] {
        for (int i = 0; i < 600 && (game::CPanel::uiAnimation > 0 || !game::ManagerUI::main); ++i) step();
    };
    for (int i = 0; i < 30 && !game::ManagerGame::main; ++i) step();
    game::ManagerGame* mg = game::ManagerGame::main.get();
    waitForPages();
    game::ManagerUI* ui = game::ManagerUI::main.get();
    if (!mg || !ui) {
        std::fprintf(stderr, "runestack: the scenes have no block controller or page manager\n");
        return 1;
    }
    auto* gm = game::ManagerGameSingleton::Instance();
    const long long limit = options.frames.value_or(10'000'000);
    for (int g = 1; g <= options.games; ++g) {
        ui->ShowPage("Game");
        Bot bot;
        long long frame = 0;
        while (gm->gameState() != game::GameState::GAMEOVER && frame++ < limit) {
            step();
            bot.act(backend);
        }
        if (gm->gameState() != game::GameState::GAMEOVER) {
            std::fprintf(stderr, "runestack: game %d did not end within %lld frames\n", g, limit);
            return 1;
        }
        const int spawned = mg->Level;
        // The last clearing and the count-ups finish before the numbers are read.
        game::BaseContador* score = mg->cBaseContador.get();
        float last = -1;
        for (int i = 0; i < 1200; ++i) {
            step();
            const float now = score ? score->contador : 0;
            if (mg->estadoBlock == game::estadBlockTipo::nuevo && now == last) break;
            last = now;
        }
        waitForPages();
        std::printf("game %d score %.0f blocks %d best %.0f\n", g, score ? score->contador : 0.0f, spawned,
                    settings_->getFloat("scoreMax", 0));
    }
    ui->ShowPage("Menu");
    waitForPages();
    std::printf("best %.0f\n", settings_->getFloat("scoreMax", 0));
    return 0;
}

int GameApp::runHeadless(const Options& options) {
    headless::HeadlessBackend backend;
    backend.setScreen(options.screenWidth, options.screenHeight);
    if (options.autoplay) {
        const int rc = runAutoplay(backend, options);
        settings_->save();
        engine::Screenshot::waitForWrites();
        return rc;
    }
    const long long frames = options.frames.value_or(600);
    for (long long i = 0; i < frames && !world_.application().quitRequested; ++i) world_.frame(backend);
    settings_->save();
    engine::Screenshot::waitForWrites();
    return 0;
}

bool GameApp::openWindow(const Options& options, std::string* why) {
#ifdef RS_WINDOW
    sdl::WindowOptions wo;
    wo.width = options.screenWidth;
    wo.height = options.screenHeight;
    wo.fullscreen = options.fullscreen;
    wo.softwareRenderer = options.softwareRenderer;
    wo.icon = runestack::assets::appIcon(64);
    std::shared_ptr<sdl::SdlBackend> backend = sdl::SdlBackend::create(wo, why);
    engine::Debug::setOverlayEnabled(options.debugDraw);
    // An information line: shown with --verbose.
    if (backend) engine::Log::write("runestack: renderer " + backend->rendererName());
    window_ = backend;
    return window_ != nullptr;
#else
    (void)options;
    *why = "this build has no window support";
    return false;
#endif
}

int GameApp::runWindow(const Options& options) {
#ifdef RS_WINDOW
    // The desktop has no ad network: the controller talks to the built-in SDK that never loads
    // an ad. The labelled test network is there to check the ad paths by eye. Either is set
    // before the scenes' first frame, where the ads controller configures it.
    if (options.testAds)
        engine::ads::setSdk(std::make_shared<engine::ads::TestAdNetwork>());
    else
        engine::Log::write("Ads: none on the desktop (--test-ads shows the test network's ads)");
    std::optional<sdl::InputScriptPlayer> script;
    if (options.inputScript) {
        sdl::ScriptParse parsed = sdl::loadInputScript(*options.inputScript);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "runestack: %s\n", parsed.error.c_str());
            return 2;
        }
        script.emplace(std::move(parsed.actions));
    }
    std::string why;
    if (!window_ && !openWindow(options, &why)) {
        std::fprintf(stderr, "runestack: %s; run with --headless to play without a window\n", why.c_str());
        return 1;
    }
    auto* backend = static_cast<sdl::SdlBackend*>(window_.get());
    sdl::installServices(world_);
    backend->attachAudio(world_.audio());
    auto report = [](const std::string& line) { std::fprintf(stderr, "runestack: %s\n", line.c_str()); };
    long long frame = 0;
    while (!backend->quitRequested() && !world_.application().quitRequested) {
        ++frame;
        if (script) script->beginFrame(frame, *backend, report);
        world_.frame(*backend);
        // Leaving the window mid-game is the phone's going to the background: the pause page.
        if (backend->takeFocusLost() && !options.showcase && game::ManagerGameSingleton::Instance()->gameState() == game::GameState::PLAYING)
            if (game::ManagerUI* ui = game::ManagerUI::main.get())
                engine::World::dispatch(*ui, "ShowPage", [ui] { ui->ShowPage("WinPause"); });
        if (script && script->quitAfter(frame)) break;
        if (options.frames && frame >= *options.frames) break;
    }
    settings_->save();
    engine::Screenshot::waitForWrites();
    return 0;
#else
    (void)options;
    std::fprintf(stderr, "runestack: this build has no window support; run with --headless\n");
    return 1;
#endif
}

}  // namespace app
