#pragma once
// A pooled message on a UI text that rises straight up and goes back to the pool after
// `intervalo` seconds of game time. The object carries a Rigidbody2D and a Text on itself or a
// child; the pool must hold a template named "MensajeTexto".
#include <string>

#include "engine/render/Color32.h"
#include "engine/scene/Fields.h"

namespace game {

class MensajeTexto : public engine::Behaviour<MensajeTexto> {
public:
    static constexpr const char* kTypeName = "MensajeTexto";
    float intervalo = 1;

    template <class V>
    static void fields(V& v) {
        v("intervalo", &MensajeTexto::intervalo);
    }

    // Takes a "MensajeTexto" from ObjectPool::current, sets its interval, text, colour and place,
    // and activates it. `lvelocidad` is accepted and not applied: messages rise at (0, 5).
    static void Nuevo(const std::string& texto, engine::Color32 color32, engine::Vec3 posIni, engine::Vec2 lvelocidad,
                      float lIntervalo);

    void onEnable() override;

private:
    engine::Routine Disable();
};

}  // namespace game
