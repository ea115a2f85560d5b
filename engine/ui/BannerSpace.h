#pragma once
// Keeps the strip of the screen that a shown ad banner covers free of the game: the rectangle
// on this object gives it up (its offsets, not its anchors, so a safe-area fit of the anchors
// still holds), the root canvas fits its reference rectangle into what is left, and the camera,
// when one is set, draws the scene beside the banner, not under it. Without a banner all of it
// goes back to the whole screen.
//   { "type": "BannerSpace", "camera": "Main Camera" }
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"

namespace engine {

class BannerSpace : public Behaviour<BannerSpace> {
public:
    static constexpr const char* kTypeName = "BannerSpace";

    Ref<Camera> camera;

    template <class V>
    static void fields(V& v) {
        v("camera", &BannerSpace::camera);
    }

    void start() override;
    void update() override;
    void onDisable() override;

private:
    void apply(float bottom, float top);
};

}  // namespace engine
