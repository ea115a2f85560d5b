#pragma once
// Moves its object at a constant velocity along the object's own axes.
#include "engine/scene/Fields.h"

namespace game {

class MoveTranslate : public engine::Behaviour<MoveTranslate> {
public:
    static constexpr const char* kTypeName = "MoveTranslate";
    // Units per second: x towards the object's own left, y along its up, z along its forward.
    engine::Vec3 m_velocidades;

    template <class V>
    static void fields(V& v) {
        v("m_velocidades", &MoveTranslate::m_velocidades);
    }

    void update() override;
};

}  // namespace game
