#pragma once
// Sets its camera's vertical field of view from a fixed horizontal one, once, when created; a
// later change of the screen's shape is not followed.
#include "engine/scene/Fields.h"

namespace game {

class HorizontalFOVLock : public engine::Behaviour<HorizontalFOVLock> {
public:
    static constexpr const char* kTypeName = "HorizontalFOVLock";
    float fixedHorizontalFOV = 60;  // degrees

    template <class V>
    static void fields(V& v) {
        v("fixedHorizontalFOV", &HorizontalFOVLock::fixedHorizontalFOV);
    }

    void awake() override;
};

}  // namespace game
