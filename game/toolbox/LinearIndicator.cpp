/*
 * Turns a value into a fraction of its range, then shows that fraction as the indicator's scale
 * and, if asked, its colour.
 */
#include "game/toolbox/LinearIndicator.h"

#include <algorithm>
#include <array>

#include "engine/log.h"

namespace game {

std::span<const char* const> enumNames(Orientation) {
    // The names must stay in the order of the enum's numbers.
    static constexpr std::array<const char*, 2> n{"Horizontal", "Vertical"};
    return n;
}

void LinearIndicator::awake() {
    if (!valueIndicator) return;
    indicatorImage = valueIndicator->gameObject().getComponent<engine::UIImage>();
    if (indicatorImage) indicatorImage->color = fillColor;
    // Scaling keeps the pivot in place, so the bar grows from the left or bottom, or when reversed
    // from the right or top.
    valueIndicator->pivot = reverse ? engine::Vec2{1, 1} : engine::Vec2{0, 0};
}

// Changes the bounds only; the bar follows at the next SetValue.
void LinearIndicator::SetupIndicator(float min, float max) {
    minValue = min;
    maxValue = max;
}

void LinearIndicator::SetValue(float v) {
    // Equal bounds would mean a division by zero below.
    if (maxValue == minValue) {
        engine::Log::error("LinearIndicator: maxValue equals minValue (" + std::to_string(minValue) +
                           "); the value is not shown");
        return;
    }
    currentValue = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    // Also right for bounds in falling order: 25 between 100 and 0 gives -75 / -100 = 0.75.
    currentScale = (currentValue - minValue) / (maxValue - minValue);
    if (useTwoColors && indicatorImage)
        indicatorImage->color = engine::Color::lerp(emptyColor, fillColor, currentScale);
    if (!valueIndicator) return;
    valueIndicator->pivot = reverse ? engine::Vec2{1, 1} : engine::Vec2{0, 0};
    engine::Vec3& scale = valueIndicator->transform().localScale;
    if (orientation == Orientation::Horizontal)
        scale = {currentScale, 1, 1};
    else if (orientation == Orientation::Vertical)
        scale = {1, currentScale, 1};
}

}  // namespace game
