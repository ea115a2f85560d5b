#pragma once
// Sizes the cells of its object's grid layout from its rectangle and a number of columns and rows.
#include "engine/scene/Fields.h"

namespace game {

class DynamicGrid : public engine::Behaviour<DynamicGrid> {
public:
    static constexpr const char* kTypeName = "DynamicGrid";
    int col = 0;
    int row = 0;

    template <class V>
    static void fields(V& v) {
        v("col", &DynamicGrid::col);
        v("row", &DynamicGrid::row);
    }

    void start() override { resize(); }
    void update() override { resize(); }

private:
    void resize();
    bool refused_ = false;  // the bad counts were logged once
};

}  // namespace game
