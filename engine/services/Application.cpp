#include "engine/services/Application.h"

#include "engine/log.h"
#include "engine/scene/World.h"

namespace engine::Application {

ApplicationState& state() { return World::current()->application(); }

void quit() { state().quitRequested = true; }

bool openURL(const std::string& url) {
    auto& s = state();
    s.openedUrls.push_back(url);
    if (!s.urlOpener) return false;
    return s.urlOpener(url);
}

}  // namespace engine::Application
