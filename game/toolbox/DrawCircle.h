/*
 * Pairs each public shape setting with a private previous value of the same type. The settings go
 * through fields() under their own names, while the previous values and the renderer reference are
 * left out of that list and belong to the running object alone.
 */
#pragma once
// Draws an ellipse with its object's line renderer, and draws it again when its settings change.
#include <span>

#include "engine/render/LineRenderer.h"
#include "engine/scene/Fields.h"

namespace game {

enum class Axis { X = 0, Y = 1, Z = 2 };
std::span<const char* const> enumNames(Axis);

class DrawCircle : public engine::Behaviour<DrawCircle> {
public:
    static constexpr const char* kTypeName = "DrawCircle";

    int _segments = 60;
    float _horizRadius = 10;
    float _vertRadius = 10;
    float _offset = 0;
    Axis _axis = Axis::Z;
    bool _checkValuesChanged = true;

    template <class V>
    static void fields(V& v) {
        v("_segments", &DrawCircle::_segments);
        v("_horizRadius", &DrawCircle::_horizRadius);
        v("_vertRadius", &DrawCircle::_vertRadius);
        v("_offset", &DrawCircle::_offset);
        v("_axis", &DrawCircle::_axis);
        v("_checkValuesChanged", &DrawCircle::_checkValuesChanged);
    }

    void CreatePoints();
    void UpdateValuesChanged();

    void start() override;
    void update() override;

    // Gives null while _line refers to nothing, as it does in a newly built object.
    engine::LineRenderer* line() const { return _line.get(); }

private:
    // The counts and radii start at 0, unlike the public defaults of 60 and 10; offset and axis
    // start equal to theirs.
    int _previousSegmentsValue = 0;
    float _previousHorizRadiusValue = 0, _previousVertRadiusValue = 0, _previousOffsetValue = 0;
    Axis _previousAxisValue = Axis::Z;
    engine::Ref<engine::LineRenderer> _line;
};

}  // namespace game
