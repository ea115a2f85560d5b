#pragma once
// Scrolls the texture of its object's mesh renderer sideways, endlessly: the offset follows the
// game time, so every object drawing with the same shared material scrolls with it, in step.
#include "engine/scene/Fields.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class Background : public engine::Behaviour<Background> {
public:
    static constexpr const char* kTypeName = "Background";
    float speed = 0.1f;  // texture widths per second

    template <class V>
    static void fields(V& v) {
        v("speed", &Background::speed);
    }

    void start() override;
    void update() override;

    // The offset shown at `time` seconds: time x speed, wrapped into [0, 1) (also below zero).
    static float offsetAt(double time, float speed);

private:
    engine::Ref<engine::MeshRenderer> renderer_;
};

}  // namespace game
