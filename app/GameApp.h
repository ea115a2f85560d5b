#pragma once
// The game process: one world with its stored settings, the game's components and assets,
// the two scenes, and a backend that runs its frames.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/replay/ReplayFile.h"
#include "engine/scene/World.h"
#include "engine/store/AppDirs.h"
#include "engine/store/Settings.h"
#include "platform/headless/HeadlessBackend.h"

namespace app {

class GameApp {
public:
    GameApp();
    ~GameApp();
    // With --replay: reads and checks the file before anything opens, so a refused file is
    // said in one line and nothing plays. False and that line otherwise.
    bool loadReplay(const Options& options, std::string* error);
    // Registers components and assets, finds the scenes and loads "EscenaBase".
    // False (and a message) when the game cannot start.
    bool start(const Options& options, std::string* error);
    int runHeadless(const Options& options);
    // Opens the window before anything else, so that a missing display is said in one line
    // before the game has loaded; false and the reason when there is none.
    bool openWindow(const Options& options, std::string* why);
    int runWindow(const Options& options);
    // runWindow one frame at a time, for a platform that calls the program once per frame (the
    // browser): beginWindow prepares the session (false, and the exit code in *rc, when it
    // cannot start), windowFrame runs one frame and says whether the session goes on, and
    // endWindow saves what the session leaves and gives its exit code. A replay plays through
    // runWindow only.
    bool beginWindow(const Options& options, int* rc);
    bool windowFrame();
    int endWindow();
    // Leaving the window mid-game is the phone's going to the background: the pause page.
    void onFocusLost();

    // After runWindow: the player asked to watch this kept game (the session has ended).
    const std::optional<std::filesystem::path>& watchRequest() const { return watch_; }
    // Hands the open window to the next session (its sound detached from this world).
    std::shared_ptr<engine::Backend> releaseWindow();
    void adoptWindow(std::shared_ptr<engine::Backend> window) { window_ = std::move(window); }

    engine::World& world() { return world_; }
    engine::Settings& settings() { return *settings_; }
    const engine::AppDirs& dirs() const { return dirs_; }

private:
    int runAutoplay(headless::HeadlessBackend& backend, engine::Backend& frames, const Options& options);
    // Plays the loaded replay through `inner` (the window) or alone (headless); prints the result.
    // `beforeFrame` (if given) runs before each frame with its number; true ends the playback.
    int runReplay(engine::Backend* inner, const Options& options,
                  const std::function<bool(long long)>& beforeFrame = {});
    // A new recording of this session, as it started.
    engine::replay::Writer newRecording(const std::string& backend, double step, bool testAds);
    bool saveRecording(const engine::replay::Writer& w, const Options& options);
    // The window's ads: none, or the labelled test network.
    void installDesktopAds(bool testAds);
    // The small "REPLAY" mark a replay in the window shows over the game.
    void addReplayMark();

    engine::World world_;
    engine::AppDirs dirs_;
    std::unique_ptr<engine::Settings> settings_;
    std::shared_ptr<engine::Backend> window_;  // the desktop backend, once opened
    std::optional<engine::replay::Reader> replay_;
    std::filesystem::path replayDir_;  // a replay's own data directory, removed at the end
    std::uint32_t seed_ = 0;
    std::string startSettings_;            // the stored settings file as the session found it
    std::function<bool()> quitRequested_;  // the window was closed during a replay
    std::optional<std::filesystem::path> watch_;
    struct Session;  // the running window session (beginWindow to endWindow)
    std::unique_ptr<Session> session_;
};

}  // namespace app
