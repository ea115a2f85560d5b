/*
 * Enabling records the start position and turns the chosen mode, time or speed, into one rate of
 * progress per second. Each update then adds to t and places the object that fraction of the way
 * to the destination.
 */
#include "game/toolbox/MoveFromAtoB.h"

#include <cmath>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/time/Clock.h"

namespace game {

void MoveFromAtoB::onEnable() {
    startPos = transform().position();
    t = 2;  // at rest until the move is known to be sound
    const engine::Object* destino = TransformDestino.get();
    if (!destino) throw engine::ConfigError("MoveFromAtoB: TransformDestino is not set");
    // At distance 10 and Velocidad 2 the rate is 1 / 10 * 2 = 0.2, so the move takes 5 seconds.
    rate = UsarTiempo ? 1 / Tiempo : 1 / engine::Vec3::distance(startPos, destino->transform().position()) * Velocidad;
    if (!std::isfinite(rate)) {
        engine::Log::error("MoveFromAtoB: no finite rate (Tiempo 0, or the destination at the start); " +
                           gameObject().path() + " does not move");
        return;
    }
    t = 0;
}

void MoveFromAtoB::update() {
    if (t > 1) return;
    const engine::Object* destino = TransformDestino.get();
    if (!destino) return;
    t += engine::Time::deltaTime() * rate;
    const engine::Vec3 b = destino->transform().position();
    // The last step can carry t past 1; the clamp makes the object land on the destination instead
    // of beyond it.
    transform().setPosition(startPos + (b - startPos) * std::clamp(t, 0.0f, 1.0f));
}

}  // namespace game
