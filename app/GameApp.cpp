/*
 * Runs one game from start-up to exit code, and chains several in one window. start prepares
 * directories, settings, seed, components and scenes; after it either runHeadless drives the
 * frames itself, or the window calls beginWindow, windowFrame and endWindow are made in that
 * order. A window run holds either a Session, which records live play, or a Playback, which feeds
 * recorded frames to the world. WindowRun sits on top: when a live game asks for a kept game to be
 * watched, it hands the window to a new GameApp for the replay, and afterwards to another for live
 * play.
 */
#include "app/GameApp.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>

#include "app/Bot.h"
#include "app/KeptGames.h"
#include "app/SceneSources.h"
#include "app/assets/ArtGen.h"
#include "app/assets/GameAssets.h"
#include "app/showcase/AudioManagerDemo.h"
#include "app/showcase/ShowcaseDemos.h"
#include "app/showcase/ShowcaseGrid.h"
#include "app/showcase/ShowcaseHelpers.h"
#include "app/showcase/ToolboxDemos.h"
#include "app/showcase/WidgetDemos.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/Screenshot.h"
#include "engine/render/UI.h"
#include "engine/replay/ReplayBackend.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/services/TestAdNetwork.h"
#include "engine/store/FileSystem.h"
#include "engine/time/FrameStats.h"
#include "game/Registry.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "platform/headless/HeadlessBackend.h"

#if defined(RS_HAVE_SDL) && __has_include("platform/sdl/SdlBackend.h")
#include "engine/render/DebugDraw.h"
#include "platform/sdl/InputScript.h"
#include "platform/sdl/SdlBackend.h"
// Set only when both the build flag and the backend's header are present. Without it the window
// functions still compile, but openWindow and beginWindow report failure.
#define RS_WINDOW 1
#endif

namespace app {

namespace {
constexpr const char* kShowcaseScene = "EscenaShowcase";
#ifdef RS_WINDOW
constexpr double kFixedStep = 1.0 / 60.0;  // --fixed-step: the window clock's step
#endif
}  // namespace

#ifdef RS_WINDOW
// A live window session: every one is recorded, so each finished game can be kept.
struct GameApp::Session {
    // Members are set up in the order of their declaration, not of this list. The recorder and
    // kept are given the recording member, so it must stay declared ahead of them.
    Session(const Options& o, sdl::SdlBackend& b, engine::replay::Writer w, const std::filesystem::path& dataDir)
        : options(o),
          backend(b),
          recording(std::move(w)),
          recorder(b, recording,
                   [&b] {
                       engine::replay::FrameEvents e;
                       e.focusLost = b.takeFocusLost();
                       return e;
                   }),
          kept(recording, dataDir) {}
    Options options;
    sdl::SdlBackend& backend;
    std::optional<sdl::InputScriptPlayer> script;
    engine::replay::Writer recording;
    engine::replay::RecordingBackend recorder;
    KeptGames kept;
    long long frame = 0;
};
#else
struct GameApp::Session {};
#endif

// A replay being played: the recorded frames handed to the world, in the window or alone.
struct GameApp::Playback {
    // A null inner backend means the replay runs alone, without a window.
    Playback(engine::replay::Reader reader, engine::Backend* inner) : backend(std::move(reader), inner) {}
    engine::replay::ReplayBackend backend;
    // Called ahead of a frame with its number, counted from 1; a true result ends the replay
    // before that frame runs.
    std::function<bool(long long)> beforeFrame;
    long long frame = 0;
};

// Defined here and not in the class, because Session and Playback are complete types only in this
// file.
GameApp::GameApp() = default;

// Only a replay has files to clear up. The settings object goes first, since its file lies in the
// directory being removed. The error code keeps a failed removal from throwing out of the
// destructor.
GameApp::~GameApp() {
    if (replayDir_.empty()) return;
    settings_.reset();
    std::error_code ec;
    std::filesystem::remove_all(replayDir_, ec);
}

// Opens the replay without starting anything, so a caller can find a bad file early; start then
// uses the reader already held. Without a replay option this succeeds and leaves replay_ empty.
bool GameApp::loadReplay(const Options& options, std::string* error) {
    if (!options.replay) return true;
    replay_ = engine::replay::Reader::open(*options.replay, error);
    return replay_.has_value();
}

bool GameApp::start(const Options& options, std::string* error) {
    world_.makeCurrent();
    if (options.replay && !replay_ && !loadReplay(options, error)) return false;
    if (replay_) {
        // A replay starts from the stored settings the session found and keeps its own files
        // (settings, screenshots) apart, so watching a game changes nothing of the player's.
        static int count = 0;
        std::error_code ec;
        std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
        if (ec) {
            // TMPDIR names something that is not a directory: the system's own place still serves.
            const char* named = std::getenv("TMPDIR");
            engine::Log::warn("TMPDIR " + std::string(named ? named : "") + " is not a usable directory (" +
                              ec.message() + "); using /tmp for the replay's files");
            temp = "/tmp";
        }
        // The process id separates running programs and the counter separates replays within one
        // of them: process 4711 gets names ending in 4711-1, then 4711-2. A leftover directory of
        // the same name is emptied first, as old settings in it would change how the replay plays.
        replayDir_ = temp / ("runestack-replay-" + std::to_string(getpid()) + "-" + std::to_string(++count));
        std::filesystem::remove_all(replayDir_, ec);
        std::filesystem::create_directories(replayDir_ / "cache", ec);
        if (ec) return *error = "no room for the replay's files in " + replayDir_.string() + ": " + ec.message(), false;
        // A recording that began without stored settings gets no file here, so its replay begins
        // without them too.
        if (!replay_->header().settings.empty()) {
            std::ofstream out(replayDir_ / "settings.txt", std::ios::binary);
            out << replay_->header().settings;
            // Without the recorded settings the game would not play as it was recorded.
            if (!out.flush())
                return *error = "cannot write the replay's settings to " + (replayDir_ / "settings.txt").string(),
                       false;
        }
        dirs_ = {replayDir_, replayDir_ / "cache"};
    } else {
        dirs_ = engine::resolveAppDirs(options.dataDir ? std::optional<std::filesystem::path>(*options.dataDir)
                                                       : std::nullopt);
    }
    // The text is kept as it was before the game could change a setting, because newRecording puts
    // it in the header and a replay has to begin from the same state.
    startSettings_ = engine::readWholeOrEmpty(dirs_.data / "settings.txt");
    settings_ = std::make_unique<engine::Settings>(dirs_.data / "settings.txt");
    world_.setSettings(settings_.get());
    world_.setDataDirectory(dirs_.data);
    world_.setCacheDirectory(dirs_.cache);
    // The recorded seed wins over --seed, and --seed over a random one. Seeding comes before the
    // scenes are loaded, so random numbers drawn while loading repeat as well.
    seed_ =
        replay_ ? replay_->header().seed : options.seed.value_or(static_cast<std::uint32_t>(std::random_device{}()));
    engine::Random::seed(seed_);

    engine::registerBuiltinComponents();
    game::registerGameComponents();
    engine::ComponentRegistry::add<ShowcaseCell>();
    engine::ComponentRegistry::add<ShowcaseGrid>();
    engine::ComponentRegistry::add<ShowcaseDriver>();
    engine::ComponentRegistry::add<ShowcaseFreeCount>();
    engine::ComponentRegistry::add<ShowcaseTriggerCount>();
    engine::ComponentRegistry::add<AudioManagerDemo>();
    registerShowcaseHelpers();
    // A bot's session: nobody looks at the how-to-play's pages as they come, so none is made
    // ahead of being drawn.
    registerGameAssets(world_.assets(), {.makePagesAhead = !(options.headless && options.autoplay)});
    registerWidgetDemos(world_.assets());
    registerToolboxDemos(world_.assets());

    const std::vector<const char*> scenes = options.showcase ? std::vector<const char*>{kShowcaseScene}
                                                             : std::vector<const char*>{"EscenaBase", "EscenaGame"};
    if (!registerScenes(world_, options.sceneDir, scenes, error)) return false;
    world_.screen().width = options.screenWidth;
    world_.screen().height = options.screenHeight;
    // A replay takes the recorded screen size in place of --screen, because its input was made on
    // a screen of that size.
    if (replay_) world_.screen() = replay_->header().screen;
    // The showcase is a single scene and returns here, so the game's own singleton is not
    // initialised for it.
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

// Needs start to have run, since the seed, the screen and the starting settings come from there. A
// step of 0 is what beginWindow passes when the window follows the real clock.
engine::replay::Writer GameApp::newRecording(const std::string& backend, double step, bool testAds) {
    engine::replay::Header h;
    h.gameVersion = RS_VERSION;
    h.seed = seed_;
    h.screen = world_.screen();
    h.platform = world_.application().platform == engine::RuntimePlatform::Android ? "Android" : "other";
    h.backend = backend;
    h.testAds = testAds;
    h.step = step;
    h.settings = startSettings_;
    return engine::replay::Writer(std::move(h));
}

// Having nothing to save counts as success. A failed write is printed here, and the callers turn
// the false result into exit code 1.
bool GameApp::saveRecording(const engine::replay::Writer& w, const Options& options) {
    if (!options.record) return true;
    std::string error;
    if (w.save(*options.record, &error)) return true;
    std::fprintf(stderr, "runestack: the recording was not written: %s\n", error.c_str());
    return false;
}

void GameApp::addReplayMark() {
    engine::Object* root = world_.createObject("ReplayMark");
    // The high sorting order puts the mark above canvases with a lower one.
    root->addComponent<engine::Canvas>()->sortingOrder = 1000;
    engine::Object* label = world_.createObject("Label");
    world_.setParent(*label, root, false);
    auto* rt = label->addComponent<engine::RectTransform>();
    // Anchors and pivot all sit at the top centre, so the offset counts from the top edge to the
    // label's own top: the label covers the units from 170 to 250 below the edge.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0.5f, 1};
    rt->anchoredPosition = {0, -170};  // under the pause button, above the board
    rt->sizeDelta = {300, 80};
    auto* text = label->addComponent<engine::UIText>();
    text->text = "REPLAY";
    text->fontSize = 46;
    text->bold = true;
    text->color = engine::Color::rgb8(255, 96, 96);
}

// Audio is detached before the window changes hands, because it was attached to this object's
// world, which may be gone soon; beginWindow attaches the next world's audio. Call it after
// endWindow, which drops the session or playback that refers to the window. window_ is empty
// afterwards.
std::shared_ptr<engine::Backend> GameApp::releaseWindow() {
#ifdef RS_WINDOW
    if (auto* backend = static_cast<sdl::SdlBackend*>(window_.get())) backend->detachAudio();
#endif
    return std::move(window_);
}

void GameApp::installDesktopAds(bool testAds) {
    // The desktop has no ad network: the controller talks to the built-in SDK that never loads
    // an ad. The labelled test network is there to check the ad paths by eye. Either is set
    // before the scenes' first frame, where the ads controller configures it.
    if (testAds)
        engine::ads::setSdk(std::make_shared<engine::ads::TestAdNetwork>());
    else
        engine::Log::write("Ads: none on the desktop (--test-ads shows the test network's ads)");
}

// Pauses only a game in play, so a menu or a game-over page stays as it is. Live play and replays
// both call this just after the frame in which the focus was lost, so the pause falls on the same
// frame in both.
void GameApp::onFocusLost() {
    if (game::ManagerGameSingleton::Instance()->gameState() == game::GameState::PLAYING)
        if (game::ManagerUI* ui = game::ManagerUI::main.get())
            engine::World::dispatch(*ui, "ShowPage", [ui] { ui->ShowPage("WinPause"); });
}

void GameApp::beginReplay(engine::Backend* inner, const Options& options, std::function<bool(long long)> beforeFrame) {
    // A copy, because the reader is moved into the playback below while the header is still needed
    // after that.
    const engine::replay::Header header = replay_->header();
    if (header.gameVersion != RS_VERSION)
        std::fprintf(stderr, "runestack: %s was recorded by version %s and this is %s; it may play differently\n",
                     options.replay->c_str(), header.gameVersion.c_str(), RS_VERSION);
    // The recorded links and shares happened then; playing them back opens and copies nothing.
    world_.application().urlOpener = [](const std::string&) { return true; };
    world_.application().clipboardWriter = [](const std::string&) { return true; };
    // The ad network is chosen as it was for the recording, not from the current options, so the
    // ads controller meets the same one again.
    if (header.backend == "window")
        installDesktopAds(header.testAds);
    else if (header.testAds)
        engine::ads::setSdk(std::make_shared<engine::ads::TestAdNetwork>());
    playback_ = std::make_unique<Playback>(std::move(*replay_), inner);
    replay_.reset();
    playback_->beforeFrame = std::move(beforeFrame);
    if (inner) {
        // In the window, a kept game is watched from where it began; what led there runs unseen.
        playback_->backend.skipUntil(header.from);
        addReplayMark();
    }
}

// Runs one recorded frame and tells whether another may follow. The end is tested before the
// frame, so that a finished replay runs no more, and again after it, so that the caller learns of
// the end at once.
bool GameApp::replayFrame() {
    if (!playback_) return false;
    Playback& p = *playback_;
    // quitRequested_ is set only by beginWindow; in a replay without a window it is empty and is
    // skipped.
    auto goesOn = [&] {
        return !p.backend.finished() && !p.backend.stopped() && !world_.application().quitRequested &&
               !(quitRequested_ && quitRequested_());
    };
    if (!goesOn()) return false;
    ++p.frame;
    if (p.beforeFrame && p.beforeFrame(p.frame)) return false;
    const long long presented = presentedFrames();
    world_.frame(p.backend);
    countPresent(presented);
    if (p.backend.events().focusLost) onFocusLost();
    return goesOn();
}

// A result of -1 means that nobody is measuring or that there is no window; countPresent then does
// nothing.
long long GameApp::presentedFrames() const {
#ifdef RS_WINDOW
    if (window_ && engine::FrameStats::active())
        return static_cast<const sdl::SdlBackend*>(window_.get())->frameCounts().presented;
#endif
    return -1;
}

// Compares the counter with its value from before the frame: 41 then 42 means the frame reached
// the screen, 41 then 41 means it did not.
void GameApp::countPresent(long long before) {
    engine::FrameStats* stats = engine::FrameStats::active();
    if (!stats || before < 0) return;
    stats->framePresented(presentedFrames() != before);
}

// The results are read before playback_ is reset, since the local reference points into it.
// Without a controller or a counter the score is printed as 0. The best score comes from the
// replay's own settings and not from the player's.
int GameApp::endReplay() {
    if (!playback_) return 0;
    const engine::replay::ReplayBackend& playback = playback_->backend;
    settings_->save();
    game::ManagerGame* mg = game::ManagerGame::main.get();
    game::BaseContador* score = mg ? mg->cBaseContador.get() : nullptr;
    if (playback.stopped()) std::printf("replay ended by the viewer at frame %llu\n", playback.position());
    std::printf("score %.0f best %.0f frames %llu\n", score ? score->contador : 0.0f,
                settings_->getFloat("scoreMax", 0), playback.position());
    std::fflush(stdout);
    playback_.reset();
    return 0;
}

int GameApp::runReplay(engine::Backend* inner, const Options& options) {
    beginReplay(inner, options, {});
    // Alone, the frames come at the recorded pace unless asked for as fast as they run.
    auto due = std::chrono::steady_clock::now();
    const bool pace = !inner && !options.fast;
    while (replayFrame()) {
        if (!pace) continue;
        // The due time grows from its own last value and not from now, so a late frame is made up
        // by shorter waits. At 1/60 s a frame, frame 60 is due one second after the start however
        // long the single frames took. The unscaled time is used so that a slowed or paused game
        // does not alter the pace.
        due += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(world_.clock().unscaledDeltaTime));
        std::this_thread::sleep_until(due);
    }
    return endReplay();
}

// Input goes into backend, while the frames run through the second argument. With --record that is
// the recorder wrapped around the same backend, so the taps and keys end up in the recording. The
// result is 1 when the scenes lack a part, the how-to-play stays or a game does not end.
int GameApp::runAutoplay(headless::HeadlessBackend& backend, engine::Backend& frames, const Options& options) {
    // Plays through the pages as a player would, by tapping their buttons (so a recording of
    // the run holds everything that drove it): "Play" in the menu, the bot until the game-over
    // page, "Again" there, and "Menu" after the last game. A scene without the button is moved
    // to the page directly.
    auto step = [&] { world_.frame(frames); };
    // Gives up after 600 frames, ten seconds at 60 Hz, so a page animation that never ends cannot
    // hang the run. The page manager may still be missing then, which is why it is tested after
    // the first wait.
    auto waitForPages = [&] {
        for (int i = 0; i < 600 && (game::CPanel::uiAnimation > 0 || !game::ManagerUI::main); ++i) step();
    };
    auto press = [&](const char* path, const char* page) {
        const engine::Object* o = world_.find(path);
        const auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr;
        if (!rt) {
            game::ManagerUI::main->ShowPage(page);
            return;
        }
        const engine::Rect r = rt->screenRect();
        const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
        // Press and release get a frame each, so the button sees the pointer go down and then up.
        // The tap lands in the middle: a button at x 100 with width 200 is hit at x 200.
        backend.mouseDown(p);
        step();
        backend.mouseUp(p);
        step();
    };
    for (int i = 0; i < 30 && !game::ManagerGame::main; ++i) step();
    game::ManagerGame* mg = game::ManagerGame::main.get();
    waitForPages();
    game::ManagerUI* ui = game::ManagerUI::main.get();
    if (!mg || !ui) {
        std::fprintf(stderr, "runestack: the scenes have no block controller or page manager\n");
        return 1;
    }
    // On a first start the how-to-play comes first: the bot skips it with a tap, as a player would.
    if (ui->currentPage == "Intro") {
        engine::Object* skip = world_.find("Canvas/SafeArea/IntroPanel/SkipButton");
        if (auto* rt = skip ? skip->getComponent<engine::RectTransform>() : nullptr) {
            const engine::Rect r = rt->screenRect();
            const engine::Vec2 p{r.x + r.width / 2, r.y + r.height / 2};
            backend.mouseDown(p);
            step();
            backend.mouseUp(p);
            step();
            waitForPages();
        }
        // Asked again after the tap, which covers both a missing button and a tap that had no
        // effect.
        if (ui->currentPage == "Intro") {
            std::fprintf(stderr, "runestack: the how-to-play could not be skipped\n");
            return 1;
        }
    }
    auto* gm = game::ManagerGameSingleton::Instance();
    // Here --frames limits each game by itself, as the count starts again for every one; in a
    // headless run without the bot it is the length of the whole run.
    const long long limit = options.frames.value_or(10'000'000);
    for (int g = 1; g <= options.games; ++g) {
        if (g == 1)
            press("Canvas/SafeArea/MenuPanel/PlayButton", "Game");
        else
            press("Canvas/SafeArea/GameOverPanel/Box/AgainButton", "Game");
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
        // No real score is expected to equal -1, so at least two frames run: a score of 0 is noted
        // on the first and found unchanged on the second. The wait ends once the score rests and
        // the controller is ready for a new block, or after 1200 frames.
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
    press("Canvas/SafeArea/GameOverPanel/Box/MenuButton", "Menu");
    waitForPages();
    std::printf("best %.0f\n", settings_->getFloat("scoreMax", 0));
    return 0;
}

int GameApp::runHeadless(const Options& options) {
    headless::HeadlessBackend backend;
    backend.setScreen(options.screenWidth, options.screenHeight);
    if (replay_) return runReplay(nullptr, options);
    engine::replay::Writer recording = newRecording("headless", backend.stepSeconds(), false);
    engine::replay::RecordingBackend recorder(backend, recording);
    // The recorder stands between world and backend only when a recording was asked for. The cast
    // gives both branches the same type.
    engine::Backend& frames = options.record ? static_cast<engine::Backend&>(recorder) : backend;
    int rc = 0;
    if (options.autoplay) {
        rc = runAutoplay(backend, frames, options);
    } else {
        // Without --frames the run lasts 600 frames, ten seconds of game time at 60 Hz.
        const long long n = options.frames.value_or(600);
        for (long long i = 0; i < n && !world_.application().quitRequested; ++i) world_.frame(frames);
    }
    settings_->save();
    // Screenshots still being written are waited for, so the process does not exit with half a
    // file on disk.
    engine::Screenshot::waitForWrites();
    if (!saveRecording(recording, options)) rc = 1;
    return rc;
}

// May be called ahead of beginWindow, which opens a window only if none is held. On failure
// window_ stays null and why holds the reason.
bool GameApp::openWindow(const Options& options, std::string* why) {
#ifdef RS_WINDOW
    sdl::WindowOptions wo;
    wo.width = options.screenWidth;
    wo.height = options.screenHeight;
    wo.fullscreen = options.fullscreen;
    wo.softwareRenderer = options.softwareRenderer;
    // Zero leaves the window on the real clock.
    wo.fixedStep = options.fixedStep ? kFixedStep : 0;
    wo.paced = !options.fast;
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
    int rc = 0;
    if (!beginWindow(options, &rc)) return rc;
    while (windowFrame()) {
    }
    return endWindow();
}

// Sets rc only when it returns false: 2 for an input script that cannot be used, 1 for a missing
// window. endWindow is not called after such a failure. On success either a playback or a session
// exists, and windowFrame goes by which of them it finds.
bool GameApp::beginWindow(const Options& options, int* rc) {
#ifdef RS_WINDOW
    if (!replay_) installDesktopAds(options.testAds);
    std::optional<sdl::InputScriptPlayer> script;
    if (options.inputScript) {
        // The script is read before the window is opened, so a mistake in it shows no window at
        // all.
        sdl::ScriptParse parsed = sdl::loadInputScript(*options.inputScript);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "runestack: %s\n", parsed.error.c_str());
            return *rc = 2, false;
        }
        script.emplace(std::move(parsed.actions));
    }
    std::string why;
    if (!window_ && !openWindow(options, &why)) {
        std::fprintf(stderr, "runestack: %s; run with --headless to play without a window\n", why.c_str());
        return *rc = 1, false;
    }
    auto* backend = static_cast<sdl::SdlBackend*>(window_.get());
    backend->attachAudio(world_.audio());
    if (replay_) {
        quitRequested_ = [backend] { return backend->quitRequested(); };
        // std::function may copy what it holds; the shared pointer keeps all copies on one player
        // and its progress. A null pointer means there is no script.
        std::shared_ptr<sdl::InputScriptPlayer> player;
        if (script) player = std::make_shared<sdl::InputScriptPlayer>(std::move(*script));
        beginReplay(backend, options, [player, backend](long long frame) {
            if (!player) return false;
            player->beginFrame(frame, *backend,
                               [](const std::string& line) { std::fprintf(stderr, "runestack: %s\n", line.c_str()); });
            // This runs ahead of a frame, while the live loop asks after one, hence the minus one.
            // With a quit at frame 100, frame 100 is still played and the call for frame 101 ends
            // the replay.
            return player->quitAfter(frame - 1);
        });
        return true;
    }
    // Reached in live play only; a replay keeps the link opener and clipboard writer that
    // beginReplay put in.
    sdl::installServices(world_);
    session_ = std::make_unique<Session>(
        options, *backend, newRecording("window", options.fixedStep ? kFixedStep : 0, options.testAds), dirs_.data);
    session_->script = std::move(script);
    return true;
#else
    (void)options;
    std::fprintf(stderr, "runestack: this build has no window support; run with --headless\n");
    return *rc = 1, false;
#endif
}

bool GameApp::windowFrame() {
    if (playback_) {
        // What led to a kept game runs unseen: those frames run on within one call, for a short
        // while at a time so that the window (or the page) still answers, rather than one per
        // frame the window shows.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(25);
        // One frame runs in any case, so the replay moves on even when the time is up. The clock
        // is looked at between frames, so one slow frame can overrun the 25 ms.
        bool goes = replayFrame();
        while (goes && playback_->backend.skipping() && std::chrono::steady_clock::now() < until) goes = replayFrame();
        return goes;
    }
#ifdef RS_WINDOW
    if (!session_) return false;
    Session& s = *session_;
    if (s.backend.quitRequested() || world_.application().quitRequested) return false;
    auto report = [](const std::string& line) { std::fprintf(stderr, "runestack: %s\n", line.c_str()); };
    // Counted from 1 and raised before the script is asked, so the first frame of a script is
    // frame 1.
    ++s.frame;
    if (s.script) s.script->beginFrame(s.frame, s.backend, report);
    const long long presented = presentedFrames();
    world_.frame(s.recorder);
    countPresent(presented);
    if (!s.options.showcase) {
        if (s.recorder.events().focusLost) onFocusLost();
        s.kept.afterFrame(world_);
        if (world_.application().watchRequested) {
            world_.application().watchRequested = false;
            // The game that has just ended is stored first, so that it can itself be the best one
            // looked up next. If a file is found, watch_ names it and this session ends, which
            // leads WindowRun to the replay; if not, play simply goes on.
            s.kept.keepPending(world_);
            const auto best = KeptGames::bestFile(dirs_.data);
            std::error_code ec;
            if (std::filesystem::is_regular_file(best, ec)) {
                watch_ = best;
                return false;
            }
        }
    }
    if (s.script && s.script->quitAfter(s.frame)) return false;
    if (s.options.frames && s.frame >= *s.options.frames) return false;
    return true;
#else
    return false;
#endif
}

// Closes what beginWindow opened and gives the exit code. A live session gives 1 only if a
// recording asked for could not be written. The session is dropped last, because it owns the
// recording being saved.
int GameApp::endWindow() {
#ifdef RS_WINDOW
    if (playback_) {
        const int rc = endReplay();
        engine::Screenshot::waitForWrites();
        return rc;
    }
    // A game that ended just before the window closed is kept all the same.
    if (session_ && !session_->options.showcase) session_->kept.keepPending(world_);
    settings_->save();
    engine::Screenshot::waitForWrites();
    const bool saved = session_ && saveRecording(session_->recording, session_->options);
    session_.reset();
    return saved ? 0 : 1;
#else
    return playback_ ? endReplay() : 1;
#endif
}

// The callback is for live games only: it runs for the first one and for each fresh one after a
// replay, with the new GameApp, as the earlier one no longer exists.
WindowRun::WindowRun(std::unique_ptr<GameApp> game, Options options, std::function<void(GameApp&)> onLive)
    : game_(std::move(game)), options_(std::move(options)), onLive_(std::move(onLive)) {}

bool WindowRun::begin(int* rc) {
    if (!game_->beginWindow(options_, rc)) return false;
    open_ = true;
    if (onLive_ && !game_->replaying()) onLive_(*game_);
    return true;
}

// When a game ends, next puts another in its place and the loop runs that one's first frame within
// the same call. False means that nothing follows.
bool WindowRun::frame() {
    while (open_ && !game_->windowFrame())
        if (!next()) return false;
    return open_;
}

// Calling this again is harmless: once closed, it only returns the stored code. A replay cut short
// by closing does not change the code of the live game before it.
int WindowRun::end() {
    if (open_) {
        open_ = false;
        const int rc = game_->endWindow();
        if (!watching_) rc_ = rc;
    }
    return rc_;
}

int WindowRun::run() {
    int rc = 0;
    if (!begin(&rc)) return rc;
    while (frame()) {
    }
    return end();
}

// Moves from live play to a replay, or from a replay back to live play, and returns false when the
// run is over. The window is taken out before the old GameApp is destroyed, so it stays open
// across the change, and the old game is gone before the new one is created.
bool WindowRun::next() {
    open_ = false;
    const int rc = game_->endWindow();
    if (watching_) {
        // The watched game has ended: a fresh game follows in the same window.
        watching_ = false;
        std::shared_ptr<engine::Backend> window = game_->releaseWindow();
        game_.reset();
        return beginFresh(std::move(window));
    }
    rc_ = rc;
    if (!game_->watchRequest()) return false;
    Options watch = options_;
    watch.replay = game_->watchRequest()->string();
    // Watching must not write over the recording, and keys from the input script would end the
    // replay, so both options are dropped from the copy.
    watch.record.reset();
    watch.inputScript.reset();
    std::shared_ptr<engine::Backend> window = game_->releaseWindow();
    game_.reset();
    // The kept game plays from a fresh start of its own (its own files, apart from the player's).
    auto viewer = std::make_unique<GameApp>();
    viewer->adoptWindow(std::move(window));
    std::string error;
    // The replay is opened before the viewer is started. If a step fails, the window is taken back
    // from the viewer and live play goes on in it.
    if (viewer->loadReplay(watch, &error) && viewer->start(watch, &error)) {
        int viewerRc = 0;
        if (viewer->beginWindow(watch, &viewerRc)) {
            game_ = std::move(viewer);
            open_ = watching_ = true;
            return true;
        }
    } else {
        std::fprintf(stderr, "runestack: %s\n", error.c_str());
    }
    window = viewer->releaseWindow();
    viewer.reset();
    return beginFresh(std::move(window));
}

// The recording asked for was written when the first session ended, and a later one would
// overwrite it; the input script has had its run too. Other options stay, so --frames counts again
// from the start and --seed gives the same seed. On failure rc_ carries the exit code.
bool WindowRun::beginFresh(std::shared_ptr<engine::Backend> window) {
    options_.record.reset();
    options_.inputScript.reset();
    game_ = std::make_unique<GameApp>();
    game_->adoptWindow(std::move(window));
    std::string error;
    if (!game_->start(options_, &error)) {
        std::fprintf(stderr, "runestack: %s\n", error.c_str());
        rc_ = 1;
        return false;
    }
    if (!game_->beginWindow(options_, &rc_)) return false;
    open_ = true;
    if (onLive_) onLive_(*game_);
    return true;
}

}  // namespace app
