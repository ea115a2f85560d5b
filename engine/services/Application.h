#pragma once
// Application services: which platform flavour the build acts as, quitting, opening links.
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, WebGLPlayer, LinuxPlayer, WindowsPlayer, OSXPlayer };

struct ApplicationState {
    // The desktop build acts as the Android flavour wherever the game has per-platform values.
    RuntimePlatform platform = RuntimePlatform::Android;
    bool quitRequested = false;
    // The player asked to watch the kept best game; the app plays it after the frame.
    bool watchRequested = false;
    // Opens a link with the desktop's own facility; the backend sets it. Never a shell.
    std::function<bool(const std::string&)> urlOpener;
    // Puts text on the desktop's clipboard (the desktop share sheet uses it); the backend sets it.
    std::function<bool(const std::string&)> clipboardWriter;
    std::vector<std::string> openedUrls;  // every link asked for, for tests and logs
    // Short messages for the player ("Copied to clipboard") that a Notice shows, oldest first.
    std::vector<std::string> notices;
};

namespace Application {
ApplicationState& state();
inline RuntimePlatform platform() {
    return state().platform;
}
void quit();
bool openURL(const std::string& url);
// Asks for a short on-screen message; a Notice in the scene shows it (none: nothing is shown).
void notify(const std::string& text);
}  // namespace Application

}  // namespace engine
