/*
 * Hands the camera glide to ManagerCamara, then activates Game; without a camera manager it throws
 * before doing either.
 */
#include "game/flow/ActiveGame.h"

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "game/flow/ManagerCamara.h"

namespace game {

void ActiveGame::onEnable() {
    ManagerCamara* camara = engine::require(ManagerCamara::main.get(), "ActiveGame: no ManagerCamara in the scene");
    camara->startRoutine("ShowFieldRoutine", camara->ShowFieldRoutine());
    // Checked after the glide is started, so an unset Game throws with the glide already under
    // way.
    engine::Object* game = engine::require(Game.get(), "ActiveGame: Game is not set on ", gameObject());
    game->setActive(true);
}

}  // namespace game
