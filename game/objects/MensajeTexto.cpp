/*
 * Shows a message in two stages: Nuevo fills in a pooled object, then activates it, and onEnable
 * starts both the wait for the give-back and the rise. When no pool serves or it has nothing to
 * give, a log line is all that happens.
 */
#include "game/objects/MensajeTexto.h"

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/UI.h"
#include "game/objects/ObjectPool.h"

namespace game {

namespace {
constexpr engine::Vec2 kRise{0, 5};
}

void MensajeTexto::Nuevo(const std::string& texto, engine::Color32 color32, engine::Vec3 posIni,
                         engine::Vec2 /*lvelocidad*/, float lIntervalo) {
    ObjectPool* pool = ObjectPool::current.get();
    engine::Object* o = pool ? pool->GetObject("MensajeTexto") : nullptr;
    if (!o) {
        engine::Log::write("MensajeTexto.Nuevo: the pool has no \"MensajeTexto\" to give; \"" + texto +
                           "\" is not shown");
        return;
    }
    // Set before activation, because onEnable starts the routine that waits for intervalo.
    if (auto* m = o->getComponent<MensajeTexto>()) m->intervalo = lIntervalo;
    if (auto* t = o->getComponentInChildren<engine::UIText>(true)) {
        t->text = texto;
        t->color = color32.toColor();
    }
    o->transform().setPosition(posIni);
    o->setActive(true);
}

void MensajeTexto::onEnable() {
    startRoutine("Disable", Disable());
    auto* body = engine::require(gameObject().getComponent<engine::Rigidbody2D>(),
                                 "MensajeTexto: the object has no Rigidbody2D");
    body->setVelocity(kRise);
}

engine::Routine MensajeTexto::Disable() {
    co_await engine::Seconds(intervalo);
    // Looked up after the wait, since the pool may have gone meanwhile; the object then stays
    // active.
    if (ObjectPool* pool = ObjectPool::current.get()) pool->PoolObject(&gameObject());
}

}  // namespace game
