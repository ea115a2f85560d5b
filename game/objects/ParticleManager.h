#pragma once
// A particle effect made from a template at a point: on its first frame it comes 9 units towards
// the viewer (along -z) and, with killAfterLifetime, destroys itself once its particles have died
// out (its system's duration plus the upper start lifetime, in game seconds).
#include "engine/scene/Fields.h"

namespace engine {
class ParticleSystem;
}

namespace game {

class ParticleManager : public engine::Behaviour<ParticleManager> {
public:
    static constexpr const char* kTypeName = "ParticleManager";
    static constexpr float kTowardsViewer = 9;

    engine::Ref<engine::ParticleSystem> ps;  // found on the first frame
    bool killAfterLifetime = true;

    template <class V>
    static void fields(V& v) {
        v("killAfterLifetime", &ParticleManager::killAfterLifetime);
    }

    // A plain copy of `lo` (not from the pool) at `pos`, active when `estado`.
    static void Nuevo(const engine::Object* lo, engine::Vec3 pos, bool estado);

    void start() override;

private:
    engine::Routine Kill();
};

}  // namespace game
