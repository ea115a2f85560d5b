/*
 * Turns the trigger's enter and exit callbacks into one flag, whichever collider caused them.
 */
#include "game/toolbox/checkColision.h"

namespace game {

void checkColision::onTriggerEnter2D(engine::Collider2D&) {
    isColision = true;
}

void checkColision::onTriggerExit2D(engine::Collider2D&) {
    isColision = false;
}

}  // namespace game
