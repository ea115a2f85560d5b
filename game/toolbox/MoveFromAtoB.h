#pragma once
// Moves its object from where it was enabled to a destination, in a set time or at a set speed.
// The destination is read every frame, so a moving one is followed.
#include "engine/scene/Fields.h"

namespace game {

class MoveFromAtoB : public engine::Behaviour<MoveFromAtoB> {
public:
    static constexpr const char* kTypeName = "MoveFromAtoB";
    engine::Ref<engine::Object> TransformDestino;
    bool UsarTiempo = false;  // true: take Tiempo seconds; false: move at Velocidad
    float Tiempo = 0;
    float Velocidad = 0;
    float rate = 0;  // progress per second, worked out on enabling
    float t = 0;     // 0 at the start, above 1 when done
    engine::Vec3 startPos;

    template <class V>
    static void fields(V& v) {
        v("TransformDestino", &MoveFromAtoB::TransformDestino);
        v("UsarTiempo", &MoveFromAtoB::UsarTiempo);
        v("Tiempo", &MoveFromAtoB::Tiempo);
        v("Velocidad", &MoveFromAtoB::Velocidad);
        v.runtime("rate", &MoveFromAtoB::rate);
        v.runtime("t", &MoveFromAtoB::t);
        v.runtime("startPos", &MoveFromAtoB::startPos);
    }

    // A time of 0, or a destination at the start, gives no finite rate: the move is refused
    // with a log line and the object stays where it is.
    void onEnable() override;
    void update() override;
};

}  // namespace game
