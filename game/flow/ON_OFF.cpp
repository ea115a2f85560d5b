/*
 * Applies estado to objeto on enabling; an unset objeto ends at require.
 */
#include "game/flow/ON_OFF.h"

#include "engine/Error.h"

namespace game {

void ON_OFF::onEnable() {
    engine::Object* o = engine::require(objeto.get(), "ON_OFF: objeto is not set");
    o->setActive(estado);
}

}  // namespace game
