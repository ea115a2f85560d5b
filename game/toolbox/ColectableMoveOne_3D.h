#pragma once
// Gives a collectable a fixed push on its 3D rigid body each time it is enabled and puts it back
// in place when it is disabled, so a pooled collectable starts every appearance the same way.
#include "engine/physics/Physics3D.h"

namespace game {

class ColectableMoveOne_3D : public engine::Behaviour<ColectableMoveOne_3D> {
public:
    static constexpr const char* kTypeName = "ColectableMoveOne_3D";
    static constexpr engine::Vec3 kPush{2, 1, 3};

    engine::Vec3 originalPosition;  // local, at enabling
    engine::Quat originalRotation;
    engine::Ref<engine::Rigidbody3D> rigidbodyTMP;  // found when the component is created

    template <class V>
    static void fields(V& v) {
        v.runtime("rigidbodyTMP", &ColectableMoveOne_3D::rigidbodyTMP);
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
