/*
 * speed is negated onto x: 10 gives the velocity (-10, 0), and a negative value sends the object
 * right.
 */
#include "game/objects/Movimiento.h"

#include "engine/Error.h"
#include "engine/physics/Rigidbody2D.h"

namespace game {

void Movimiento::onEnable() {
    auto* body =
        engine::require(gameObject().getComponent<engine::Rigidbody2D>(), "Movimiento: the object has no Rigidbody2D");
    body->setVelocity({-static_cast<float>(speed), 0});
}

}  // namespace game
