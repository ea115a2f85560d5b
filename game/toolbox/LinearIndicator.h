/*
 * Holds the look of the bar, its range and the result of the last SetValue, which is the one
 * method that redraws it. Bounds, orientation and direction can be changed at any time but show
 * only at the next such call. Awake() must have found the image before colours can have any
 * effect.
 */
#pragma once
// A bar that shows a value between two bounds by scaling its indicator rectangle along one axis,
// optionally blending its colour from an empty to a full colour.
#include <span>

#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace game {

enum class Orientation { Horizontal = 0, Vertical = 1 };
std::span<const char* const> enumNames(Orientation);

class LinearIndicator : public engine::Behaviour<LinearIndicator> {
public:
    static constexpr const char* kTypeName = "LinearIndicator";

    Orientation orientation = Orientation::Horizontal;
    bool reverse = false;
    engine::Color fillColor{0, 1, 0, 1};
    bool useTwoColors = false;
    engine::Color emptyColor{1, 0, 0, 1};
    // Found by awake() on valueIndicator's object and so not listed in fields(); colouring is
    // skipped while it is empty.
    engine::Ref<engine::UIImage> indicatorImage;
    // Equal by default, and SetValue refuses that, so they have to be set first.
    float minValue = 0, maxValue = 0;
    float currentValue = 0;
    // The fraction from 0 at minValue to 1 at maxValue.
    float currentScale = 0;
    // Optional: without it SetValue still updates currentValue and currentScale.
    engine::Ref<engine::RectTransform> valueIndicator;

    template <class V>
    static void fields(V& v) {
        v("orientation", &LinearIndicator::orientation);
        v("reverse", &LinearIndicator::reverse);
        v("fillColor", &LinearIndicator::fillColor);
        v("useTwoColors", &LinearIndicator::useTwoColors);
        v("emptyColor", &LinearIndicator::emptyColor);
        v("minValue", &LinearIndicator::minValue);
        v("maxValue", &LinearIndicator::maxValue);
        v("currentValue", &LinearIndicator::currentValue);
        v("currentScale", &LinearIndicator::currentScale);
        v("valueIndicator", &LinearIndicator::valueIndicator);
    }

    void SetupIndicator(float min, float max);
    // The next SetValue puts the axis no longer used back to 1.
    void SetOrientation(Orientation o) { orientation = o; }
    void SetValue(float v);

    void awake() override;
};

}  // namespace game
