#include "game/flow/ManagerCamara.h"

#include <algorithm>
#include <cmath>

#include "engine/Error.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace game {

ManagerCamara::~ManagerCamara() {
    // The static outlives the world; a stale handle could resolve to a stranger in the next one.
    if (main.handle() == handle()) main.reset();
}

void ManagerCamara::awake() {
    main = this;
    transform().setPosition(posCamaraIni);
}

engine::Camera& ManagerCamara::camera() const {
    auto* c =
        engine::require(gameObject().getComponent<engine::Camera>(), "ManagerCamara needs a Camera on ", gameObject());
    return *c;
}

engine::Routine ManagerCamara::ShowFieldRoutine() {
    return Glide(posCamaraFin);
}
engine::Routine ManagerCamara::HideFieldRoutine() {
    return Glide(posCamaraIni);
}

void ManagerCamara::ShowField() {
    startRoutine("ShowFieldRoutine", ShowFieldRoutine());
}
void ManagerCamara::HideField() {
    startRoutine("HideFieldRoutine", HideFieldRoutine());
}

engine::Routine ManagerCamara::Glide(engine::Vec3 goal) {
    float t = 0;
    const engine::Vec3 start = transform().position();
    const float startSize = camera().orthographicSize;
    const float targetSize = startSize;
    while (t < 1) {
        // Slow at both ends, fastest halfway: the rate runs 0.05 -> 0.55 -> 0.05.
        t += (0.5f - std::abs(0.5f - t) + 0.05f) * world().clock().unscaledDeltaTime * 7;
        const float k = std::clamp(t, 0.0f, 1.0f);
        // std::lerp lands exactly on the goal at k == 1.
        transform().setPosition(
            {std::lerp(start.x, goal.x, k), std::lerp(start.y, goal.y, k), std::lerp(start.z, goal.z, k)});
        camera().orthographicSize = std::lerp(startSize, targetSize, k);
        co_await engine::NextFrame{};
    }
}

}  // namespace game
