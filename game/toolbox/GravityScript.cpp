#include "game/toolbox/GravityScript.h"

#include "engine/Error.h"
#include "engine/time/Clock.h"

namespace game {

void GravityScript::onEnable() {
    if (!target) throw engine::ConfigError("GravityScript: target is not set");
}

void GravityScript::update() {
    const engine::Object* goal = target.get();
    if (!goal) return;
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    // The world's forward axis as "up": the orbit stays in the plane of the screen.
    const engine::Quat aim = engine::Quat::lookRotation(goal->transform().position() - t.position(), {0, 0, 1});
    t.localRotation = engine::Quat::slerp(t.localRotation, aim, SlerpSpeed * OrbitSpeed * dt);
    t.translateSelf({0, 0, TranslationSpeed * OrbitSpeed * dt});
}

}  // namespace game
