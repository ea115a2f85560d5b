/*
 * Two coroutines drive one number: ContadorRoutine adds a fixed step per interval, while
 * SumarRoutine closes part of the gap to target each frame. Both finish a step in actualizar,
 * which applies the limit and has formatContador write the text. total and countUpTo let a caller
 * raise the goal of a running count-up without starting a second one.
 */
#include "game/ui/BaseContador.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "engine/time/Clock.h"

namespace game {

std::string formatContador(float value, int decimals) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (decimals < 0) decimals = 0;

    // The shortest digits that read back as this float (d.ddde±x), so no digit is made up or lost.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    const std::size_t e = text.find('e');
    std::string sig;
    for (char ch : text.substr(0, e))
        if (ch != '.') sig += ch;
    int exponent = 0;
    const std::string_view ex = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus, so a leading plus is skipped.
    std::from_chars(ex.data() + (ex[0] == '+' ? 1 : 0), ex.data() + ex.size(), exponent);

    // The whole number |value| * 10^decimals, rounded half away from zero on those digits.
    const int keep = exponent + 1 + decimals;
    // For 2.675 with 2 decimals, sig is 2675 and keep is 3: n starts as 267, the following 5
    // rounds it to 268, and the result is 2.68. A negative keep leaves n empty, which ends as
    // zero.
    std::string n;
    if (keep >= static_cast<int>(sig.size())) {
        // 1500 without decimals has sig 15 and keep 4, so two zeros are added.
        n = sig + std::string(static_cast<std::size_t>(keep) - sig.size(), '0');
    } else if (keep >= 0) {
        n = sig.substr(0, static_cast<std::size_t>(keep));
        if (sig[static_cast<std::size_t>(keep)] >= '5') {
            int i = static_cast<int>(n.size()) - 1;
            while (i >= 0 && n[static_cast<std::size_t>(i)] == '9') n[static_cast<std::size_t>(i--)] = '0';
            // When the carry runs off the front, a new digit is needed: 9.996 gives 999, then 000,
            // then 1000, shown as 10.00.
            if (i >= 0)
                ++n[static_cast<std::size_t>(i)];
            else
                n.insert(n.begin(), '1');
        }
    }
    const std::size_t first = n.find_first_not_of('0');
    n = first == std::string::npos ? std::string() : n.substr(first);

    // A value that rounds to nothing shows as a plain zero, never "-0".
    const bool negative = value < 0 && !n.empty();
    // Leaves at least one digit before the point: 0.05 has n of 5, padded to 005 and shown as
    // 0.05.
    if (n.size() < static_cast<std::size_t>(decimals) + 1)
        n.insert(0, static_cast<std::size_t>(decimals) + 1 - n.size(), '0');
    if (decimals > 0) n.insert(n.size() - static_cast<std::size_t>(decimals), 1, '.');
    return negative ? "-" + n : n;
}

void BaseContador::onEnable() {
    if (engine::UIText* t = texto.get()) t->color = colorInicio;
    if (inicializar) contador = valorInicio;
    // Reset before actualizar, which sets it again at once if the starting number is already past
    // the limit.
    isFin = false;
    actualizar();
    if (!pausa) startRoutine("ContadorRoutine", ContadorRoutine());
}

void BaseContador::onDisable() {
    stopRoutine("ContadorRoutine");
}

void BaseContador::actualizar() {
    // The sign of incremento decides which side of valorFinal is out of range. Landing exactly on
    // the limit does not set isFin: counting by 1 to 10, it is set on the next step, when 11 is
    // pulled back to 10.
    if ((incremento > 0 && contador > valorFinal) || (incremento <= 0 && contador < valorFinal)) {
        isFin = true;
        contador = valorFinal;
    }
    // Without a text the counter still keeps its number: other components read it as the score.
    if (engine::UIText* t = texto.get()) t->text = formatContador(contador, isEntero ? 0 : 2);
}

void BaseContador::Sumar(float cantidad) {
    contador += cantidad;
    actualizar();
}

void BaseContador::SumarConUpdate(float cantidad) {
    target = contador + cantidad;
    startRoutine("SumarRoutine", SumarRoutine());
}

float BaseContador::total() const {
    float t = isRoutineRunning("SumarRoutine") && target > contador ? target : contador;
    if ((incremento > 0 && t > valorFinal) || (incremento <= 0 && t < valorFinal)) t = valorFinal;
    return t;
}

void BaseContador::countUpTo(float n) {
    // During a count-up from 10 to 50, a call with 40 changes nothing and one with 60 moves the
    // goal, which the running routine reads again each frame. The negated test also turns away
    // NaN.
    if (!(n > total())) return;
    target = n;
    if (!isRoutineRunning("SumarRoutine")) startRoutine("SumarRoutine", SumarRoutine());
}

// The first step comes before the first wait, and a pause skips steps while the interval keeps
// running.
engine::Routine BaseContador::ContadorRoutine() {
    while (true) {
        if (!pausa) {
            contador += incremento;
            actualizar();
        }
        co_await engine::Seconds(velocidad);
    }
}

engine::Routine BaseContador::SumarRoutine() {
    while (true) {
        if (!(contador < target)) {
            if (engine::UIText* t = texto.get()) t->color = colorInicio;
            co_return;
        }
        const float d = updateSpeed * (engine::Time::deltaTime() * (target - contador));
        // Towards target by d, never past it, as a move-towards step does.
        const float moved = std::fabs(target - contador) <= d ? target : contador + d;
        // The step is proportional to the gap and would shrink towards nothing near the end.
        // Rounding up gains at least one whole unit whenever d is above 0: from 97 towards 100
        // with d at 0.06, the number becomes 98.
        contador = std::ceil(moved);
        actualizar();
        if (engine::UIText* t = texto.get()) t->color = colorIncremento;
        co_await engine::EndOfFrame{};
    }
}

}  // namespace game
