#pragma once
// Gives one object a configured active flag each time it is enabled.
#include "engine/scene/Fields.h"

namespace game {

class ON_OFF : public engine::Behaviour<ON_OFF> {
public:
    static constexpr const char* kTypeName = "ON_OFF";

    engine::Ref<engine::Object> objeto;
    bool estado = false;

    template <class V>
    static void fields(V& v) {
        v("objeto", &ON_OFF::objeto);
        v("estado", &ON_OFF::estado);
    }

    void onEnable() override;
};

}  // namespace game
