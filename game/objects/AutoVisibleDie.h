#pragma once
// Deactivates its own object `lifeTime` seconds of game time after each enabling.
#include "engine/scene/Fields.h"

namespace game {

class AutoVisibleDie : public engine::Behaviour<AutoVisibleDie> {
public:
    static constexpr const char* kTypeName = "AutoVisibleDie";
    float lifeTime = 1;

    template <class V>
    static void fields(V& v) {
        v("lifeTime", &AutoVisibleDie::lifeTime);
    }

    void onEnable() override;
    void onDisable() override;
    void Die();
};

}  // namespace game
