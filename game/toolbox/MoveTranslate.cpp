/*
 * Scales the velocity by the frame time, so the distance covered per second does not depend on the
 * frame rate, and negates x because its positive direction is left.
 */
#include "game/toolbox/MoveTranslate.h"

#include "engine/time/Clock.h"

namespace game {

void MoveTranslate::update() {
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();
    t.translateSelf({-m_velocidades.x * dt, 0, 0});
    t.translateSelf({0, m_velocidades.y * dt, 0});
    t.translateSelf({0, 0, m_velocidades.z * dt});
}

}  // namespace game
