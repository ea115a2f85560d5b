/*
 * Subscribes on awake and then sets the main menu, logging the state as it stands before that
 * call, again at start, and whenever the change event reaches the handler.
 */
#include "game/flow/ManagerGameSingleton_TestEjemplo.h"

#include "engine/log.h"
#include "game/flow/ManagerGameSingleton.h"

namespace game {

void ManagerGameSingleton_TestEjemplo::awake() {
    GM = ManagerGameSingleton::Instance();
    // It never unsubscribes: the subscription is dropped when this component is destroyed.
    GM->subscribeOnStateChange(*this, [this] { HandleOnStateChange(); });
    engine::Log::write("Current game state when Awakes: " + std::string(toString(GM->gameState())));
    // Set after subscribing, so the handler is already in place for this change.
    GM->SetGameState(GameState::MAINMENU);
}

void ManagerGameSingleton_TestEjemplo::start() {
    engine::Log::write("Current game state when Starts: " + std::string(toString(GM->gameState())));
}

void ManagerGameSingleton_TestEjemplo::HandleOnStateChange() {
    engine::Log::write("Handling state change to: " + std::string(toString(GM->gameState())));
}

}  // namespace game
