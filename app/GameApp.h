#pragma once
// The game process: one world with its stored settings, the game's components and assets,
// the two scenes, and a backend that runs its frames.
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "engine/scene/World.h"
#include "engine/store/AppDirs.h"
#include "engine/store/Settings.h"
#include "platform/headless/HeadlessBackend.h"

namespace app {

class GameApp {
public:
    // Registers components and assets, finds the scenes and loads "EscenaBase".
    // False (and a message) when the game cannot start.
    bool start(const Options& options, std::string* error);
    int runHeadless(const Options& options);
    // Opens the window before anything else, so that a missing display is said in one line
    // before the game has loaded; false and the reason when there is none.
    bool openWindow(const Options& options, std::string* why);
    int runWindow(const Options& options);

    engine::World& world() { return world_; }
    engine::Settings& settings() { return *settings_; }
    const engine::AppDirs& dirs() const { return dirs_; }

private:
    int runAutoplay(headless::HeadlessBackend& backend, const Options& options);

    engine::World world_;
    engine::AppDirs dirs_;
    std::unique_ptr<engine::Settings> settings_;
    std::shared_ptr<engine::Backend> window_;  // the desktop backend, once opened
};

}  // namespace app
