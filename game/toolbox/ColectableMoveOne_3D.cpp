/*
 * The body is found once in awake, and a missing one is reported by a throw at enabling. The push
 * sets the velocity outright, so its linear motion does not depend on the previous appearance.
 */
#include "game/toolbox/ColectableMoveOne_3D.h"

#include "engine/Error.h"

namespace game {

void ColectableMoveOne_3D::awake() {
    rigidbodyTMP = engine::Ref<engine::Rigidbody3D>(gameObject().getComponent<engine::Rigidbody3D>());
}

void ColectableMoveOne_3D::onEnable() {
    originalPosition = transform().localPosition;
    originalRotation = transform().localRotation;
    engine::Rigidbody3D* body = rigidbodyTMP.get();
    if (!body) throw engine::ConfigError("ColectableMoveOne_3D: " + gameObject().path() + " has no Rigidbody3D");
    body->setVelocity(kPush);
}

void ColectableMoveOne_3D::onDisable() {
    transform().localPosition = originalPosition;
    transform().localRotation = originalRotation;
}

}  // namespace game
