/*
 * Starts the glide to posCamaraIni, then deactivates Game, the reverse of ActiveGame.
 */
#include "game/flow/ActiveMenu.h"

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "game/flow/ManagerCamara.h"

namespace game {

void ActiveMenu::onEnable() {
    ManagerCamara* camara = engine::require(ManagerCamara::main.get(), "ActiveMenu: no ManagerCamara in the scene");
    // The routine belongs to the camera manager, so it does not depend on this page staying
    // enabled.
    camara->startRoutine("HideFieldRoutine", camara->HideFieldRoutine());
    engine::Object* game = engine::require(Game.get(), "ActiveMenu: Game is not set on ", gameObject());
    game->setActive(false);
}

}  // namespace game
