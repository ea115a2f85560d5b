/*
 * Keeps one value within its bounds and passes it to the indicators, once at the start and then on
 * each fixed step with a key held.
 */
#include "game/toolbox/ExampleScriptLinearIndicator.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/time/Clock.h"

namespace game {

void ExampleScriptLinearIndicator::start() {
    each([&](LinearIndicator& i) { i.SetupIndicator(minValue, maxValue); });
    each([&](LinearIndicator& i) { i.SetValue(currentValue); });
}

void ExampleScriptLinearIndicator::move(float delta) {
    // The bounds may be given in either order, as std::clamp needs the lower one first.
    currentValue = std::clamp(currentValue + delta, std::min(minValue, maxValue), std::max(minValue, maxValue));
    each([&](LinearIndicator& i) { i.SetValue(currentValue); });
}

void ExampleScriptLinearIndicator::fixedUpdate() {
    const float step = engine::Time::fixedDeltaTime();
    // A fixed step of 0.02 s moves the value by 1; with both keys held the two moves cancel,
    // except at a bound.
    if (engine::Input::getKey(engine::KeyCode::D)) move(step * 50);
    if (engine::Input::getKey(engine::KeyCode::A)) move(-step * 50);
}

}  // namespace game
