#pragma once
// Lays the active children of its rectangle out in one row, centred, in the order of the
// hierarchy, `spacing` reference pixels apart; a row wider than the rectangle is scaled down
// to fit it. A page adds a button to the row by adding a child, with no positions to tune.
//   { "type": "RowLayout", "spacing": 12 }
#include "engine/scene/Fields.h"

namespace engine {

class RowLayout : public Behaviour<RowLayout> {
public:
    static constexpr const char* kTypeName = "RowLayout";

    float spacing = 0;

    template <class V>
    static void fields(V& v) {
        v("spacing", &RowLayout::spacing);
    }

    void start() override { arrange(); }
    void lateUpdate() override { arrange(); }
    void arrange();
};

}  // namespace engine
