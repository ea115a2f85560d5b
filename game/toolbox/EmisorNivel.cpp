/*
 * Runs two routines side by side that share vObjetos: one fills its slots with inactive copies,
 * the other picks slots at random and activates what it finds idle. A slot still empty or a copy
 * still active is passed over until a later frame. Disabling ends both routines.
 */
#include "game/toolbox/EmisorNivel.h"

#include <algorithm>

#include "engine/Error.h"
#include "engine/random.h"
#include "engine/scene/World.h"
#include "game/objects/AutoVisibleDie.h"
#include "game/toolbox/MoveTranslate.h"

namespace game {

void EmisorNivel::awake() {
    containerObject = &gameObject();
}

void EmisorNivel::onEnable() {
    // Must come first: it sizes vObjetos before its first wait, and the release routine throws if
    // it finds that list empty.
    startRoutine("CrearObjetos", CrearObjetos());
    // Set before the release routine starts, because its loop runs only while this is true.
    activo = true;
    startRoutine("SiguientePorGrupos", SiguientePorGrupos());
}

void EmisorNivel::onDisable() {
    activo = false;
    stopAllRoutines();
}

engine::Routine EmisorNivel::CrearObjetos() {
    // Works on its own list, so that a change to vBasicos between frames cannot upset the indices.
    const std::vector<engine::Ref<engine::Object>> templates = vBasicos;
    // A negative count becomes 0 here; cast to an unsigned size it would turn into a huge one.
    const int perTemplate = std::max(numMax, 0);
    // All slots exist from the start, empty. With 3 templates and numMax 10 there are 30, and slot
    // 12 is the third copy of vBasicos[1].
    vObjetos.assign(templates.size() * static_cast<std::size_t>(perTemplate), {});
    std::size_t k = 0;
    for (std::size_t ti = 0; ti < templates.size(); ++ti) {
        for (int i = 0; i < perTemplate; ++i) {
            const engine::Object* original = templates[ti].get();
            if (!original) throw engine::ConfigError("EmisorNivel: vBasicos[" + std::to_string(ti) + "] is not set");
            engine::Object* copy = world().instantiate(*original, {0, 0, 0}, engine::Quat::identity());
            vObjetos[k] = copy;
            if (engine::Object* container = containerObject.get())
                copy->transform().setParent(&container->transform(), true);
            copy->transform().localPosition = {0, 0, 0};
            // Switched off before the two components are added, so their values are set while the
            // copy is idle.
            copy->setActive(false);
            copy->addComponent<MoveTranslate>()->m_velocidades = velocidades;
            copy->addComponent<AutoVisibleDie>()->lifeTime = static_cast<float>(lifeTime);
            ++k;
            co_await engine::EndOfFrame{};
        }
    }
}

engine::Routine EmisorNivel::SiguientePorGrupos() {
    // An empty range has nothing to draw from: refused, and the loop never starts.
    if (vObjetos.empty())
        throw engine::ConfigError("EmisorNivel: no copies to release (vBasicos is empty or numMax is 0 or less)");
    while (activo) {
        // Relies on the integer range leaving out its upper bound: 30 slots must give 0 to 29.
        currentObjet = engine::Random::range(0, static_cast<int>(vObjetos.size()));
        // Read and drawn as the level data was made, but not applied: every copy leaves from the
        // emitter's origin. Whether the height should set the copy's y is not settled.
        [[maybe_unused]] const engine::Vec3 origin = transform().position();
        [[maybe_unused]] const float height = engine::Random::range(yMin, yMax);
        engine::Object* copy = vObjetos[currentObjet].get();
        if (copy && !copy->activeSelf()) {
            copy->transform().localPosition = {0, 0, 0};
            copy->setActive(true);
            // Only a successful release waits out the interval; a miss tries another slot on the
            // next frame.
            co_await engine::Seconds(intervalo);
            co_await engine::EndOfFrame{};
        } else {
            // Without this wait the loop would spin inside one frame whenever no idle copy is
            // left.
            co_await engine::EndOfFrame{};
        }
    }
}

}  // namespace game
