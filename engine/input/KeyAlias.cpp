/*
 * Adds the key pair to the world's input aliases on enable and removes one equal pair on disable.
 */
#include "engine/input/KeyAlias.h"

#include <algorithm>

#include "engine/scene/World.h"

namespace engine {

void KeyAlias::onEnable() {
    world().input().aliases.emplace_back(from, to);
}

void KeyAlias::onDisable() {
    auto& a = world().input().aliases;
    if (auto it = std::find(a.begin(), a.end(), std::pair{from, to}); it != a.end()) a.erase(it);
}

}  // namespace engine
