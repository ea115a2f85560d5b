#include "engine/services/Application.h"

#include "engine/log.h"
#include "engine/scene/World.h"

namespace engine::Application {

ApplicationState& state() {
    return World::current()->application();
}

void quit() {
    state().quitRequested = true;
}

bool openURL(const std::string& url) {
    auto& s = state();
    s.openedUrls.push_back(url);
    if (!s.urlOpener) return false;
    return s.urlOpener(url);
}

void notify(const std::string& text) {
    if (!World::current()) return;  // no game running: no one to tell
    auto& n = state().notices;
    // Nobody may be showing them: keep the latest few, not every one ever asked for.
    constexpr std::size_t kKept = 8;
    if (n.size() >= kKept) n.erase(n.begin(), n.begin() + static_cast<long>(n.size() - kKept + 1));
    n.push_back(text);
}

}  // namespace engine::Application
