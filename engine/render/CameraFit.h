#pragma once
// Keeps a scene area of `viewSize` world units, centred on the camera, in view at any window
// shape: the orthographic size grows when the window (or the camera's viewport) is narrower than
// that area. `cover`, when set, is a backdrop that scales up with the view so that no edge of it
// shows in a wider or taller window. Runs after the frame's routines, so a camera move that sets
// the size itself is corrected before the frame is drawn.
//   { "type": "CameraFit", "viewSize": [13, 23], "cover": "Main Camera/Fondo" }
#include "engine/scene/Fields.h"

namespace engine {

class CameraFit : public Behaviour<CameraFit> {
public:
    static constexpr const char* kTypeName = "CameraFit";

    Vec2 viewSize{10, 10};
    Ref<Object> cover;

    template <class V>
    static void fields(V& v) {
        v("viewSize", &CameraFit::viewSize);
        v("cover", &CameraFit::cover);
    }

    void start() override;
    void lateUpdate() override;

private:
    Vec3 coverScale_{1, 1, 1};  // the backdrop's own scale, which covers `viewSize`
    bool haveCoverScale_ = false;
};

}  // namespace engine
