/*
 * Publishes gameStateLocal through the singleton, which logs it and invokes OnStateChange before
 * onEnable returns.
 */
#include "game/flow/CambiarEstadoGame.h"

#include "game/flow/ManagerGameSingleton.h"

namespace game {

GameState CambiarEstadoGame::gameState = GameState::NullState;

void CambiarEstadoGame::onEnable() {
    gameState = gameStateLocal;
    ManagerGameSingleton::Instance()->SetGameState(gameState);
}

}  // namespace game
