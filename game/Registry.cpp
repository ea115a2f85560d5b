#include "game/Registry.h"

#include "engine/scene/ComponentRegistry.h"

namespace game {

void registerGameComponents() {
    using engine::ComponentRegistry;
}

}  // namespace game
