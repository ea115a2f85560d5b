/*
 * On enable, loads a stored float into the counter and has it redraw its text, with 0 when there
 * is no settings store.
 */
#include "game/ui/ContadorGuardado.h"

#include "engine/Error.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "game/ui/BaseContador.h"

namespace game {

void ContadorGuardado::onEnable() {
    BaseContador* c = contador.get();
    if (!c) c = gameObject().getComponent<BaseContador>();
    engine::require(c, "ContadorGuardado: no BaseContador on ", gameObject());
    engine::Settings* s = world().settings();
    // BaseContador's own onEnable overwrites contador when inicializar is set, so this write must
    // come after it.
    c->contador = s ? s->getFloat(clave, 0) : 0.0f;
    c->actualizar();
}

}  // namespace game
