/*
 * Disabling sets the time scale to 1, whatever it was before enabling.
 */
#include "game/flow/PauseGame.h"

#include "engine/time/Clock.h"

namespace game {

void PauseGame::onEnable() {
    engine::Time::setTimeScale(0);
}
void PauseGame::onDisable() {
    engine::Time::setTimeScale(1);
}

}  // namespace game
