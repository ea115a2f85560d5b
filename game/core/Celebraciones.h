#pragma once
// The game's small celebrations, through the scene services: a rising "Chain xN" message for a
// landing that clears in two or more cycles, and a burst of particles at a game over that sets
// a new best score. Without one in the scene the game plays the same, without them.
#include "engine/scene/Fields.h"

namespace game {

class Celebraciones : public engine::Behaviour<Celebraciones> {
public:
    static constexpr const char* kTypeName = "Celebraciones";
    static engine::Ref<Celebraciones> main;

    engine::Vec3 posicionCadena{0, 3, -10};  // where chain messages appear
    engine::Color colorCadena{1, 0.82f, 0.3f, 1};
    float intervaloCadena = 0.8f;              // seconds a chain message stays
    engine::Ref<engine::Object> efectoRecord;  // a particle effect template (ParticleManager)
    engine::Vec3 posicionRecord{0, 4, 0};

    template <class V>
    static void fields(V& v) {
        v("posicionCadena", &Celebraciones::posicionCadena);
        v("colorCadena", &Celebraciones::colorCadena);
        v("intervaloCadena", &Celebraciones::intervaloCadena);
        v("efectoRecord", &Celebraciones::efectoRecord);
        v("posicionRecord", &Celebraciones::posicionRecord);
    }

    void awake() override;

    // The clearing cycle `ciclo` (1 for the first) of one landing has begun.
    static void Cadena(int ciclo);
    // A game over has set a new best score.
    static void Record();
};

}  // namespace game
