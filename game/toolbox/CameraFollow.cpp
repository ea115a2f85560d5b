/*
 * Copies the target's x plus xOffset every frame; enabling without a target throws, while one lost
 * later leaves the object where it is.
 */
#include "game/toolbox/CameraFollow.h"

#include "engine/Error.h"

namespace game {

void CameraFollow::onEnable() {
    if (!target) throw engine::ConfigError("CameraFollow: target is not set");
}

void CameraFollow::update() {
    const engine::Object* t = target.get();
    if (!t) return;
    const engine::Vec3 own = transform().position();
    transform().setPosition({t->transform().position().x + xOffset, own.y, own.z});
}

}  // namespace game
