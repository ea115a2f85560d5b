/*
 * Each late update derives the orthographic size from viewSize and the camera's aspect, then
 * scales the backdrop from its remembered scale; start() does one such pass at once.
 */
#include "engine/render/CameraFit.h"

#include <algorithm>

#include "engine/Error.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace engine {

void CameraFit::start() {
    require(gameObject().getComponent<Camera>(), "a CameraFit needs a Camera on its object \"", gameObject().path(),
            "\"");
    lateUpdate();
}

void CameraFit::lateUpdate() {
    auto* cam = gameObject().getComponent<Camera>();
    if (!cam || !(viewSize.x > 0) || !(viewSize.y > 0)) return;
    const float aspect = cam->aspect();
    if (!(aspect > 0)) return;
    // Half the height needed by each axis; the larger wins. A 13 by 23 area at aspect 0.5 needs
    // max(11.5, 6.5 / 0.5) = 13.
    const float size = std::max(viewSize.y / 2, viewSize.x / 2 / aspect);
    cam->orthographicSize = size;
    if (Object* backdrop = cover.get()) {
        // Read only once, since localScale later includes k and would compound.
        if (!haveCoverScale_) {
            coverScale_ = backdrop->transform().localScale;
            haveCoverScale_ = true;
        }
        // The visible area over the area the backdrop was made for, on the larger axis.
        const float k = std::max(2 * size * aspect / viewSize.x, 2 * size / viewSize.y);
        backdrop->transform().localScale = {coverScale_.x * k, coverScale_.y * k, coverScale_.z};
    }
}

}  // namespace engine
