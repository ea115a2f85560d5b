#pragma once
// Gives its object back to the pool `lifeTime` seconds of game time after each enabling; on the
// child of a pooled object, the parent goes back too. The clock restarts on every enabling.
#include "engine/scene/Fields.h"

namespace game {

class AutoDie : public engine::Behaviour<AutoDie> {
public:
    static constexpr const char* kTypeName = "AutoDie";
    float lifeTime = 1;

    template <class V>
    static void fields(V& v) {
        v("lifeTime", &AutoDie::lifeTime);
    }

    void onEnable() override;
    void onDisable() override;
    void Die();
};

}  // namespace game
