#include "game/flow/ActiveMenu.h"

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "game/flow/ManagerCamara.h"

namespace game {

void ActiveMenu::onEnable() {
    ManagerCamara* camara = ManagerCamara::main.get();
    if (!camara) throw engine::ConfigError("ActiveMenu: no ManagerCamara in the scene");
    camara->startRoutine("HideFieldRoutine", camara->HideFieldRoutine());
    engine::Object* game = Game.get();
    if (!game) throw engine::ConfigError("ActiveMenu: Game is not set on '" + gameObject().path() + "'");
    game->setActive(false);
}

}  // namespace game
