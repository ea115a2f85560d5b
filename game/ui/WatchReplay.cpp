/*
 * Only raises a flag in the application state, then returns.
 */
#include "game/ui/WatchReplay.h"

#include "engine/services/Application.h"

namespace game {

void WatchReplay::WatchBest() {
    engine::Application::state().watchRequested = true;
}

}  // namespace game
