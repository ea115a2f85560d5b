/*
 * Converts a horizontal angle to the vertical one that the camera stores.
 */
#include "game/toolbox/HorizontalFOVLock.h"

#include <cmath>

#include "engine/Error.h"
#include "engine/render/Camera.h"

namespace game {

void HorizontalFOVLock::awake() {
    engine::Camera* cam = gameObject().getComponent<engine::Camera>();
    if (!cam) throw engine::ConfigError("HorizontalFOVLock: " + gameObject().path() + " has no Camera");
    const float a = cam->aspect();
    // Height is width divided by aspect, which holds for the tangents and not the angles: 60
    // degrees at aspect 2 gives about 32.2, not 30.
    cam->fieldOfView = 2 * std::atan(std::tan(fixedHorizontalFOV * 0.017453292f * 0.5f) / a) * 57.29578f;
}

}  // namespace game
