/*
 * awake looks up the body that each enabling then pushes. The pose is saved before the push and
 * restored in local terms, so it stays relative to the parent even if that has moved.
 */
#include "game/toolbox/ColectableMoveOne_2D.h"

#include "engine/Error.h"
#include "engine/physics/Rigidbody2D.h"

namespace game {

void ColectableMoveOne_2D::awake() {
    rigidbodyTMP = gameObject().getComponent<engine::Rigidbody2D>();
}

void ColectableMoveOne_2D::onEnable() {
    originalPosition = transform().localPosition;
    originalRotation = transform().localRotation;
    engine::require(rigidbodyTMP.get(), "ColectableMoveOne_2D: there is no Rigidbody2D on ", gameObject())
        ->setVelocity(kPush);
}

void ColectableMoveOne_2D::onDisable() {
    transform().localPosition = originalPosition;
    transform().localRotation = originalRotation;
}

}  // namespace game
