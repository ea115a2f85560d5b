#pragma once
// Camera helpers that scenes' code calls.
#include "engine/geometry.h"
#include "engine/render/Camera.h"

namespace game {

class Util {
public:
    // The scene box an orthographic camera shows: centred on the camera, as wide as the screen's
    // shape makes it and twice the orthographic size high, with no depth.
    static engine::Bounds OrthographicBounds(const engine::Camera& camera);
};

}  // namespace game
