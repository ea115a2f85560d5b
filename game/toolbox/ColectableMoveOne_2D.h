#pragma once
// A pooled collectable that starts every appearance alike: each enabling remembers its local
// pose and gives its Rigidbody2D the push (0, 1); each disabling puts that pose back, undoing
// whatever moved it while it was shown.
#include "engine/physics/Rigidbody2D.h"

namespace game {

class ColectableMoveOne_2D : public engine::Behaviour<ColectableMoveOne_2D> {
public:
    static constexpr const char* kTypeName = "ColectableMoveOne_2D";
    static constexpr engine::Vec2 kPush{0, 1};

    // Runtime state, set on each enabling (not scene data).
    engine::Vec3 originalPosition;
    engine::Quat originalRotation;
    engine::Ref<engine::Rigidbody2D> rigidbodyTMP;  // the object's body, found when created

    template <class V>
    static void fields(V& v) {
        v.runtime("originalPosition", &ColectableMoveOne_2D::originalPosition);
        v.runtime("rigidbodyTMP", &ColectableMoveOne_2D::rigidbodyTMP);
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
