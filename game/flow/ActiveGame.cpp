#include "game/flow/ActiveGame.h"

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "game/flow/ManagerCamara.h"

namespace game {

void ActiveGame::onEnable() {
    ManagerCamara* camara = ManagerCamara::main.get();
    if (!camara) throw engine::ConfigError("ActiveGame: no ManagerCamara in the scene");
    camara->startRoutine("ShowFieldRoutine", camara->ShowFieldRoutine());
    engine::Object* game = Game.get();
    if (!game) throw engine::ConfigError("ActiveGame: Game is not set on '" + gameObject().path() + "'");
    game->setActive(true);
}

}  // namespace game
