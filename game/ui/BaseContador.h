#pragma once
// A number shown in a UI text: a score that counts up to each new total frame by frame in a
// highlight colour, or a clock that adds `incremento` every `velocidad` game seconds. Every
// change goes through actualizar, which holds the number at `valorFinal` and writes the text.
#include <string>

#include "engine/math.h"
#include "engine/render/UI.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace game {

class BaseContador : public engine::Behaviour<BaseContador> {
public:
    static constexpr const char* kTypeName = "BaseContador";

    float contador = 0;
    bool isFin = false;
    engine::Ref<engine::UIText> texto;
    engine::Color colorInicio{0, 0, 0, 0};
    engine::Color colorIncremento{0, 0, 0, 0};
    float velocidad = 1;
    float valorInicio = 0;
    // With the default end value and a positive step every positive number is held at 0:
    // a score counter needs valorFinal above any score it shows.
    float valorFinal = 0;
    float incremento = 1;
    bool pausa = false;
    bool isEntero = false;
    bool inicializar = false;
    float updateSpeed = 1;

private:
    float target = 0;

public:
    template <class V>
    static void fields(V& v) {
        v("contador", &BaseContador::contador);
        v("isFin", &BaseContador::isFin);
        v("texto", &BaseContador::texto);
        v("colorInicio", &BaseContador::colorInicio);
        v("colorIncremento", &BaseContador::colorIncremento);
        v("velocidad", &BaseContador::velocidad);
        v("valorInicio", &BaseContador::valorInicio);
        v("valorFinal", &BaseContador::valorFinal);
        v("incremento", &BaseContador::incremento);
        v("pausa", &BaseContador::pausa);
        v("isEntero", &BaseContador::isEntero);
        v("inicializar", &BaseContador::inicializar);
        v("updateSpeed", &BaseContador::updateSpeed);
    }

    void onEnable() override;
    void onDisable() override;

    void actualizar();
    void Sumar(float cantidad);
    // Counts from the number shown now; every call starts one more count-up towards the new target.
    void SumarConUpdate(float cantidad);
    // The number the counter settles at: the running count-up's target, else the number shown
    // (held at valorFinal as actualizar holds it).
    float total() const;
    // Raises the count-up's target to n (starting a count-up if none runs); a lower n does nothing.
    void countUpTo(float n);

    engine::Routine ContadorRoutine();
    engine::Routine SumarRoutine();
};

// `value` with `decimals` places as the invariant "{0:0}" / "{0:0.00}" formats write a float:
// from the shortest digits that read back as that float, the last kept digit rounded half away
// from zero.
std::string formatContador(float value, int decimals);

}  // namespace game
