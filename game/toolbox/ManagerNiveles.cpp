/*
 * Steps through a list of level objects in a circle, switching the current one off and the next
 * one on. Enabling starts again from the first level.
 */
#include "game/toolbox/ManagerNiveles.h"

#include <string>

#include "engine/Error.h"

namespace game {

// Each lookup is checked here, so a bad list ends in a named error.
engine::Object& ManagerNiveles::level(int i) const {
    if (vNiveles.empty()) throw engine::ConfigError("ManagerNiveles: vNiveles is empty");
    if (i < 0 || i >= static_cast<int>(vNiveles.size()))
        throw engine::ConfigError("ManagerNiveles: no level " + std::to_string(i));
    engine::Object* o = vNiveles[i].get();
    if (!o) throw engine::ConfigError("ManagerNiveles: level " + std::to_string(i) + " is not set");
    return *o;
}

void ManagerNiveles::awake() {
    nivelActual = 0;
}

void ManagerNiveles::onEnable() {
    nivelActual = 0;
    level(0).setActive(true);
}

void ManagerNiveles::onDisable() {
    // Covers all levels, not just the current one, and skips unset entries.
    for (auto& r : vNiveles)
        if (engine::Object* o = r.get()) o->setActive(false);
}

void ManagerNiveles::CambioNivel() {
    invoke("finDestructor", 0, [this] { finDestructor(); });
}

void ManagerNiveles::finDestructor() {
    level(nivelActual).setActive(false);
    // With 3 levels, 2 is followed by 0. The level() call above has already thrown for an empty
    // list, so the modulo never divides by 0.
    nivelActual = (nivelActual + 1) % static_cast<int>(vNiveles.size());
    level(nivelActual).setActive(true);
}

}  // namespace game
