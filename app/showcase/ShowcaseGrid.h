#pragma once
// The showcase scene's layout: every object with a ShowcaseCell is one square cell of a grid,
// placed by its order among the scene's root objects. The grid picks the number of columns that
// shows the cells largest on the current screen, points the main camera at the whole grid, and
// keeps each cell's label readable; it lays the cells out again when the screen's shape or the
// number of cells changes.
//
// Adding a cell: append a root object to app/scenes/EscenaShowcase.json's "objects" with a
//   { "type": "ShowcaseCell", "label": "What it shows" }
// component and the demo's components and children. Build the demo in the cell's own units:
// the cell spans -cellSize/2..cellSize/2 around its object's position (10 x 10 by default), with
// the label along its top edge; the grid moves the cell object, never its children.
#include <string>

#include "engine/scene/Fields.h"

namespace engine {
class TextMesh;
}

namespace app {

class ShowcaseCell : public engine::Behaviour<ShowcaseCell> {
public:
    static constexpr const char* kTypeName = "ShowcaseCell";
    std::string label;

    template <class V>
    static void fields(V& v) {
        v("label", &ShowcaseCell::label);
    }

    // Makes the cell's frame and label under its object ("Frame", "Label"), once.
    void decorate();

    engine::Ref<engine::TextMesh> labelText;
};

class ShowcaseGrid : public engine::Behaviour<ShowcaseGrid> {
public:
    static constexpr const char* kTypeName = "ShowcaseGrid";
    float cellSize = 10;     // scene units, each side
    float gap = 0.6f;        // between cells and around the grid
    float labelPixels = 18;  // the smallest label height on screen, in pixels, while it fits the cell

    template <class V>
    static void fields(V& v) {
        v("cellSize", &ShowcaseGrid::cellSize);
        v("gap", &ShowcaseGrid::gap);
        v("labelPixels", &ShowcaseGrid::labelPixels);
    }

    void start() override;
    void lateUpdate() override;

    // Lays the cells out for the current screen now.
    void layout();
    int columns() const { return columns_; }

private:
    int columns_ = 0;
    int laidCells_ = -1;
    int laidWidth_ = 0, laidHeight_ = 0;
};

}  // namespace app
