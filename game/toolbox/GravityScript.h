#pragma once
// Turns its object towards a target and flies it forward: a homing orbit.
#include "engine/scene/Fields.h"

namespace game {

class GravityScript : public engine::Behaviour<GravityScript> {
public:
    static constexpr const char* kTypeName = "GravityScript";
    engine::Ref<engine::Object> target;
    float SlerpSpeed = 1;        // turning rate factor
    float TranslationSpeed = 7;  // forward speed factor
    float OrbitSpeed = 1;        // common factor of both

    template <class V>
    static void fields(V& v) {
        v("target", &GravityScript::target);
        v("SlerpSpeed", &GravityScript::SlerpSpeed);
        v("TranslationSpeed", &GravityScript::TranslationSpeed);
        v("OrbitSpeed", &GravityScript::OrbitSpeed);
    }

    void onEnable() override;
    void update() override;
};

}  // namespace game
