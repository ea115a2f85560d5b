/*
 * Computes the points of an ellipse in the object's local space and hands them to its
 * LineRenderer. start draws it once; after that update compares the settings with the values last
 * recorded and redraws on a difference. Without a LineRenderer nothing is drawn.
 */
#include "game/toolbox/DrawCircle.h"

#include <array>
#include <cmath>

#include "engine/log.h"

namespace game {

namespace {
constexpr float kDeg2Rad = 0.017453292f;
}

std::span<const char* const> enumNames(Axis) {
    static constexpr std::array<const char*, 3> n{"X", "Y", "Z"};
    return n;
}

void DrawCircle::start() {
    _line = gameObject().getComponent<engine::LineRenderer>();
    if (!_line) {
        engine::Log::error("DrawCircle: the object has no LineRenderer to draw with");
        return;
    }
    _line->setPositionCount(_segments + 1);
    _line->useWorldSpace = false;
    // Recorded before drawing, so CreatePoints does not set the point count a second time.
    UpdateValuesChanged();
    CreatePoints();
}

void DrawCircle::CreatePoints() {
    if (!_line) return;
    if (_segments <= 0) {
        engine::Log::error("DrawCircle: _segments must be above 0, not " + std::to_string(_segments) +
                           "; the circle is not drawn");
        return;
    }
    if (_segments != _previousSegmentsValue) _line->setPositionCount(_segments + 1);
    float angle = 0;
    // One point more than the segments, so the last falls on the first and closes the line: 4
    // segments give 0, 90, 180, 270 and 360 degrees.
    for (int i = 0; i <= _segments; ++i) {
        const float s = std::sin(angle * kDeg2Rad), c = std::cos(angle * kDeg2Rad);
        const float a = s * _horizRadius, b = c * _vertRadius;
        engine::Vec3 p;
        switch (_axis) {
            case Axis::Z:
                p = {a, b, _offset};
                break;
            case Axis::Y:
                p = {b, _offset, a};
                break;
            case Axis::X:
                p = {_offset, b, a};
                break;
        }
        _line->setPosition(i, p);
        angle += 360.0f / static_cast<float>(_segments);
    }
}

void DrawCircle::UpdateValuesChanged() {
    _previousSegmentsValue = _segments;
    _previousHorizRadiusValue = _horizRadius;
    _previousVertRadiusValue = _vertRadius;
    _previousOffsetValue = _offset;
    _previousAxisValue = _axis;
}

void DrawCircle::update() {
    // Nothing is recorded while checking is off, so changes made meanwhile are drawn once it is
    // turned on.
    if (!_checkValuesChanged) return;
    if (_segments != _previousSegmentsValue || _horizRadius != _previousHorizRadiusValue ||
        _vertRadius != _previousVertRadiusValue || _offset != _previousOffsetValue || _axis != _previousAxisValue)
        CreatePoints();
    // Recorded even when CreatePoints refused the values, so a bad _segments is logged once per
    // change and not every frame.
    UpdateValuesChanged();
}

}  // namespace game
