#pragma once
// Keeps its object inside the screen's bounds in the scene, worked out once from a camera.
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"

namespace game {

class PSBoundariesPerspective : public engine::Behaviour<PSBoundariesPerspective> {
public:
    static constexpr const char* kTypeName = "PSBoundariesPerspective";
    engine::Ref<engine::Camera> MainCamera;
    // The scene x and y of the screen's top-right corner, seen at a distance from the camera
    // equal to the camera's own z (so a camera at a negative z gives negative bounds).
    engine::Vec2 screenBounds;

    template <class V>
    static void fields(V& v) {
        v("MainCamera", &PSBoundariesPerspective::MainCamera);
        v("screenBounds", &PSBoundariesPerspective::screenBounds);
    }

    void start() override;
    // After all per-frame work: x and y held between screenBounds and -screenBounds.
    void lateUpdate() override;
};

}  // namespace game
