#pragma once
// Sends its object to the left at `speed` units per second through its Rigidbody2D, set on each
// enabling; physics and other code may change the velocity after that.
#include "engine/scene/Fields.h"

namespace game {

class Movimiento : public engine::Behaviour<Movimiento> {
public:
    static constexpr const char* kTypeName = "Movimiento";
    int speed = 10;

    template <class V>
    static void fields(V& v) {
        v("speed", &Movimiento::speed);
    }

    void onEnable() override;
};

}  // namespace game
