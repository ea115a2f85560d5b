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
    // The window's session to its end: the game, or with --replay the loaded replay played back
    // in the window (the red REPLAY mark over it; the viewer's key, click or tap ends it).
    int runWindow(const Options& options);
    // runWindow one frame at a time, for a platform that calls the program once per frame (the
    // browser): beginWindow prepares the session (false, and the exit code in *rc, when it
    // cannot start), windowFrame runs one frame and says whether the session goes on, and
    // endWindow saves what the session leaves and gives its exit code. runWindow is these
    // three in a loop, for a game and for a replay alike.
    bool beginWindow(const Options& options, int* rc);
    bool windowFrame();
    int endWindow();
    // This app plays back a replay (--replay) rather than a game of the player's.
    bool replaying() const { return replay_.has_value() || playback_ != nullptr; }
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
    // Plays the loaded replay through `inner` (the window) or alone (headless, paced to the
    // recorded steps unless --fast) to its end; prints the result.
    int runReplay(engine::Backend* inner, const Options& options);
    // The replay a frame at a time (runReplay and the window's session run these):
    // beginReplay sets the loaded replay going; replayFrame runs one recorded frame and says
    // whether more are to come; endReplay saves and prints the result. `beforeFrame` (if
    // given) runs before each frame with its number; true ends the playback there.
    void beginReplay(engine::Backend* inner, const Options& options, std::function<bool(long long)> beforeFrame);
    bool replayFrame();
    int endReplay();
    // A new recording of this session, as it started.
    engine::replay::Writer newRecording(const std::string& backend, double step, bool testAds);
    bool saveRecording(const engine::replay::Writer& w, const Options& options);
    // The window's ads: none, or the labelled test network.
    void installDesktopAds(bool testAds);
    // The small "REPLAY" mark a replay in the window shows over the game.
    void addReplayMark();
    // With --frame-stats in the window: the frames the window has presented (-1 otherwise), and
    // telling the statistics whether the frame just run was presented.
    long long presentedFrames() const;
    void countPresent(long long before);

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
    struct Playback;  // the replay being played (beginReplay to endReplay)
    std::unique_ptr<Playback> playback_;
};

// The window's sessions, one after another: the game; when the player asks to watch the kept
// best game, that game played back in the same window from a fresh start; then a fresh game
// (without the first session's recording or input script, which belonged to it). Run to the
// end on the desktop, or a frame at a time by the browser.
class WindowRun {
public:
    // `game` has its window open and has started with `options`. `onLive` (if given) runs
    // each time a game of the player's (not a replay) has begun, with its app.
    WindowRun(std::unique_ptr<GameApp> game, Options options, std::function<void(GameApp&)> onLive = {});
    // Begins the first session; false, and the exit code in *rc, when it cannot.
    bool begin(int* rc);
    // One frame of the session that runs; when it ends, the next one begins. False once the
    // last has ended.
    bool frame();
    // Ends what still runs and gives the exit code of the last game's session.
    int end();
    // begin, frame to the end, end.
    int run();

    // The app of the session that runs now (the game, or the replay being watched); none
    // once a session could not begin.
    GameApp* current() { return game_.get(); }

private:
    // The session that ran has ended: begins the next one, or false when there is none.
    bool next();
    bool beginFresh(std::shared_ptr<engine::Backend> window);

    std::unique_ptr<GameApp> game_;
    Options options_;
    std::function<void(GameApp&)> onLive_;
    bool open_ = false;      // game_'s session began and has not ended
    bool watching_ = false;  // game_ plays back a kept game
    int rc_ = 0;
};

}  // namespace app
