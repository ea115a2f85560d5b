/*
 * Moves the object round sourcePoint by speed times the frame's duration; enabling without a
 * centre throws, while losing it later only stops the turning.
 */
#include "game/toolbox/AutoRotate.h"

#include "engine/Error.h"
#include "engine/time/Clock.h"

namespace game {

void AutoRotate::onEnable() {
    if (!sourcePoint) throw engine::ConfigError("AutoRotate: sourcePoint is not set");
}

void AutoRotate::update() {
    const engine::Object* centre = sourcePoint.get();
    if (!centre) return;
    transform().rotateAround(centre->transform().position(), rotation, speed * engine::Time::deltaTime());
}

}  // namespace game
