#include "game/Registry.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/core/Tablero.h"
#include "game/flow/CambiarEstadoGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/flow/ManagerGameSingleton_TestEjemplo.h"
#include "game/flow/ON_OFF.h"
#include "game/flow/PauseGame.h"

namespace game {

void registerGameComponents() {
    using engine::ComponentRegistry;
    // Game state and scene flow
    ComponentRegistry::add<ManagerGameSingleton>();
    ComponentRegistry::add<CambiarEstadoGame>();
    ComponentRegistry::add<PauseGame>();
    ComponentRegistry::add<ON_OFF>();
    ComponentRegistry::add<ManagerGameSingleton_TestEjemplo>();
    // Board
    ComponentRegistry::add<Tablero>();
}

}  // namespace game
