#pragma once
// A line through a list of points, `width` scene units wide, in one colour; the points are in
// the scene, or relative to the object when `useWorldSpace` is false.
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

class LineRenderer : public Behaviour<LineRenderer> {
public:
    static constexpr const char* kTypeName = "LineRenderer";
    std::vector<Vec3> points;
    bool useWorldSpace = true;
    float width = 0.1f;
    Color color = Color::white();
    int sortingOrder = 0;

    template <class V>
    static void fields(V& v) {
        v("points", &LineRenderer::points);
        v("useWorldSpace", &LineRenderer::useWorldSpace);
        v("width", &LineRenderer::width);
        v("color", &LineRenderer::color);
        v("sortingOrder", &LineRenderer::sortingOrder);
    }

    int positionCount() const { return static_cast<int>(points.size()); }
    // New points are at the origin; a negative count counts as 0.
    void setPositionCount(int n) { points.resize(n > 0 ? static_cast<std::size_t>(n) : 0); }
    // A point by index; an index outside the line is ignored (and reads as the origin).
    void setPosition(int i, Vec3 p) {
        if (i >= 0 && i < positionCount()) points[static_cast<std::size_t>(i)] = p;
    }
    Vec3 getPosition(int i) const {
        return i >= 0 && i < positionCount() ? points[static_cast<std::size_t>(i)] : Vec3{};
    }
};

}  // namespace engine
