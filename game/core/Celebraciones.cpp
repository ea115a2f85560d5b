/*
 * Both static calls act through main, the instance that woke last, and do nothing when it is gone
 * or disabled, so callers need no check of their own.
 */
#include "game/core/Celebraciones.h"

#include <string>

#include "engine/render/Color32.h"
#include "game/objects/MensajeTexto.h"
#include "game/objects/ParticleManager.h"

namespace game {

engine::Ref<Celebraciones> Celebraciones::main;

void Celebraciones::awake() {
    main = this;
}

void Celebraciones::Cadena(int ciclo) {
    Celebraciones* c = main.get();
    // findMatch passes 1 for the first clearing, so messages begin with Chain x2.
    if (!c || ciclo < 2 || !c->isActiveAndEnabled()) return;
    MensajeTexto::Nuevo("Chain x" + std::to_string(ciclo), engine::Color32::from(c->colorCadena), c->posicionCadena,
                        {0, 0}, c->intervaloCadena);
}

void Celebraciones::Record() {
    Celebraciones* c = main.get();
    if (!c || !c->isActiveAndEnabled()) return;
    ParticleManager::Nuevo(c->efectoRecord.get(), c->posicionRecord, true);
}

}  // namespace game
