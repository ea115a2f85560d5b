#pragma once
// Turns its object about an axis through another object's position: both its place and its
// orientation change.
#include "engine/scene/Fields.h"

namespace game {

class AutoRotate : public engine::Behaviour<AutoRotate> {
public:
    static constexpr const char* kTypeName = "AutoRotate";
    engine::Ref<engine::Object> sourcePoint;  // the centre of the turn
    float speed = 50;                         // degrees per second
    engine::Vec3 rotation;                    // the axis, in the scene

    template <class V>
    static void fields(V& v) {
        v("sourcePoint", &AutoRotate::sourcePoint);
        v("speed", &AutoRotate::speed);
        v("rotation", &AutoRotate::rotation);
    }

    void onEnable() override;
    void update() override;
};

}  // namespace game
