#pragma once
// Follows a target along x, keeping its own height and depth.
#include "engine/scene/Fields.h"

namespace game {

class CameraFollow : public engine::Behaviour<CameraFollow> {
public:
    static constexpr const char* kTypeName = "CameraFollow";
    engine::Ref<engine::Object> target;
    float xOffset = 0;

    template <class V>
    static void fields(V& v) {
        v("target", &CameraFollow::target);
        v("xOffset", &CameraFollow::xOffset);
    }

    void onEnable() override;
    void update() override;
};

}  // namespace game
