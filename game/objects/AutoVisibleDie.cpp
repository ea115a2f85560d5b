/*
 * Disabling cancels the pending Die, so each enabling starts with a full lifeTime.
 */
#include "game/objects/AutoVisibleDie.h"

namespace game {

void AutoVisibleDie::onEnable() {
    invoke("Die", lifeTime, [this] { Die(); });
}

void AutoVisibleDie::onDisable() {
    cancelInvoke("Die");
}

void AutoVisibleDie::Die() {
    gameObject().setActive(false);
}

}  // namespace game
