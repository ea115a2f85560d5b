/*
 * Nuevo clones an effect into the current world, and the clone's own start then finds its particle
 * system, schedules Kill and moves it towards the viewer. Without a template or a world there is a
 * log line and no clone.
 */
#include "game/objects/ParticleManager.h"

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/World.h"

namespace game {

void ParticleManager::Nuevo(const engine::Object* lo, engine::Vec3 pos, bool estado) {
    engine::World* w = engine::World::current();
    if (!lo || !w) {
        engine::Log::write("ParticleManager.Nuevo: no effect template to copy");
        return;
    }
    engine::Object* copy = w->instantiate(*lo);
    copy->transform().setPosition(pos);
    copy->setActive(estado);
}

void ParticleManager::start() {
    ps = gameObject().getComponent<engine::ParticleSystem>();
    if (killAfterLifetime) {
        engine::require(ps.get(), "ParticleManager: the object has no ParticleSystem");
        startRoutine("Kill", Kill());
    }
    transform().translate({0, 0, -kTowardsViewer});
}

engine::Routine ParticleManager::Kill() {
    engine::ParticleSystem* system = ps.get();
    // A duration of 5 with an upper lifetime of 2 waits 7 seconds, so particles emitted last can
    // still finish.
    co_await engine::Seconds(system ? system->duration + system->startLifetime.upper() : 0.0);
    world().destroy(&gameObject());
}

}  // namespace game
