#pragma once
// Tells whether anything is inside its object's 2D trigger: true from a collider's entry to the
// next exit. It does not count, so with two colliders inside, the first to leave sets false.
#include "engine/physics/Physics2D.h"
#include "engine/scene/Fields.h"

namespace game {

class checkColision : public engine::Behaviour<checkColision>, public engine::TriggerListener2D {
public:
    static constexpr const char* kTypeName = "checkColision";
    bool isColision = false;

    template <class V>
    static void fields(V& v) {
        v("isColision", &checkColision::isColision);
    }

    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;
};

}  // namespace game
