#include "app/GameApp.h"

#include <cstdio>
#include <filesystem>

#include "app/Bot.h"
#include "app/assets/GameAssets.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene/Builtins.h"
#include "game/Registry.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"
#include "platform/headless/HeadlessBackend.h"

#if defined(RS_HAVE_SDL) && __has_include("platform/sdl/SdlBackend.h")
#include "platform/sdl/SdlBackend.h"
#define RS_WINDOW 1
#endif

namespace app {

std::string sceneDirectory(const Options& options) {
    if (options.sceneDir) return *options.sceneDir;
    return RS_SCENE_DIR;
}

bool GameApp::start(const Options& options, std::string* error) {
    world_.makeCurrent();
    dirs_ = engine::resolveAppDirs(options.dataDir ? std::optional<std::filesystem::path>(*options.dataDir)
                                                   : std::nullopt);
    settings_ = std::make_unique<engine::Settings>(dirs_.data / "settings.txt");
    world_.setSettings(settings_.get());
    world_.setDataDirectory(dirs_.data);
    engine::Random::seed(options.seed.value_or(static_cast<std::uint32_t>(std::random_device{}())));

    engine::registerBuiltinComponents();
    game::registerGameComponents();
    registerGameAssets(world_.assets());

    const std::string dir = sceneDirectory(options);
    for (const char* name : {"EscenaBase", "EscenaGame"}) {
        const std::string path = dir + "/" + name + ".json";
        if (!std::filesystem::is_regular_file(path)) {
            *error = "scene file " + path + " is missing (use --scenes DIR to point at the scene files)";
            return false;
        }
        world_.addSceneFile(name, path);
    }
    world_.screen().width = options.screenWidth;
    world_.screen().height = options.screenHeight;
    if (!world_.loadScene("EscenaBase")) {
        *error = "the base scene could not be loaded (see the log above)";
        return false;
    }
    // The base scene pulls in the game scene, as a start-up control would.
    game::ManagerGameSingleton::Instance()->Initialize();
    return true;
}

int GameApp::runAutoplay(headless::HeadlessBackend& backend, const Options& options) {
    // The game scene arrives a frame or two after the base scene.
    for (int i = 0; i < 30 && !game::ManagerGame::main; ++i) world_.frame(backend);
    game::ManagerGame* mg = game::ManagerGame::main.get();
    if (!mg) {
        std::fprintf(stderr, "runestack: the game scene has no block controller\n");
        return 1;
    }
    auto* gm = game::ManagerGameSingleton::Instance();
    Bot bot;
    const long long limit = options.frames.value_or(10'000'000);
    long long frame = 0;
    mg->Activar();
    while (gm->gameState() != game::GameState::DIED && frame++ < limit) {
        world_.frame(backend);
        bot.act(backend);
    }
    if (gm->gameState() != game::GameState::DIED) {
        std::fprintf(stderr, "runestack: the game did not end within %lld frames\n", limit);
        return 1;
    }
    const int spawned = mg->Level;
    // The last clearing and its count-up finish before the score is read.
    game::BaseContador* score = mg->cBaseContador.get();
    float last = -1;
    for (int i = 0; i < 1200; ++i) {
        world_.frame(backend);
        const float now = score ? score->contador : 0;
        if (mg->estadoBlock == game::estadBlockTipo::nuevo && now == last) break;
        last = now;
    }
    std::printf("score %.0f blocks %d\n", score ? score->contador : 0.0f, spawned);
    return 0;
}

int GameApp::runHeadless(const Options& options) {
    headless::HeadlessBackend backend;
    backend.setScreen(options.screenWidth, options.screenHeight);
    if (options.autoplay) {
        const int rc = runAutoplay(backend, options);
        settings_->save();
        return rc;
    }
    const long long frames = options.frames.value_or(600);
    for (long long i = 0; i < frames && !world_.application().quitRequested; ++i) world_.frame(backend);
    settings_->save();
    return 0;
}

int GameApp::runWindow(const Options& options) {
#ifdef RS_WINDOW
    sdl::WindowOptions wo;
    wo.width = options.screenWidth;
    wo.height = options.screenHeight;
    wo.fullscreen = options.fullscreen;
    wo.softwareRenderer = options.softwareRenderer;
    std::string why;
    auto backend = sdl::SdlBackend::create(wo, &why);
    if (!backend) {
        std::fprintf(stderr, "runestack: %s; run with --headless to play without a window\n", why.c_str());
        return 1;
    }
    sdl::installServices(world_);
    backend->attachAudio(world_.audio());
    long long frame = 0;
    while (!backend->quitRequested() && !world_.application().quitRequested) {
        world_.frame(*backend);
        if (options.frames && ++frame >= *options.frames) break;
    }
    settings_->save();
    return 0;
#else
    (void)options;
    std::fprintf(stderr, "runestack: this build has no window support; run with --headless\n");
    return 1;
#endif
}

}  // namespace app
