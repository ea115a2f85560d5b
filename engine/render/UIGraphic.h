#pragma once
// UI graphics that build their own geometry: the canvas asks a graphic to refill its vertex
// list when its geometry was marked dirty, and draws the list in the graphic's rectangle
// (positions in the rectangle's own units, relative to its pivot, y up). Also the grid layout
// that places its children in cells, and the default white texture.
#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Image.h"
#include "engine/render/UI.h"

namespace engine {

// A 1 x 1 opaque white picture: what a graphic without a texture draws with.
std::shared_ptr<const Image> whiteTexture();

struct UIVertex {
    Vec3 position;
    Rgba8 color{255, 255, 255, 255};
    Vec2 uv0;  // (0, 0) the texture's bottom left
    // The default vertex a graphic starts from: at the origin, white, texture coordinate (0, 0).
    static UIVertex simpleVert() { return {}; }
};

// Where a graphic puts its quads.
class VertexHelper {
public:
    void clear() { vertices_.clear(); }
    // Four corners of one quad, in drawing order (two triangles: 0 1 2 and 2 3 0).
    void addUIVertexQuad(const UIVertex (&quad)[4]) { vertices_.insert(vertices_.end(), quad, quad + 4); }
    int currentQuadCount() const { return static_cast<int>(vertices_.size() / 4); }
    const std::vector<UIVertex>& vertices() const { return vertices_; }

private:
    std::vector<UIVertex> vertices_;
};

// The part of a graphic the canvas talks to. A component is a graphic by deriving from both
// Behaviour<Derived> and this.
class UIMeshGraphic {
public:
    virtual ~UIMeshGraphic() = default;

    // Fills `vh` with the graphic's quads; called by the canvas when the geometry is dirty.
    virtual void onPopulateMesh(VertexHelper& vh) = 0;
    // The texture the canvas draws the quads with.
    virtual std::shared_ptr<const Image> mainTexture() const { return whiteTexture(); }

    void setVerticesDirty() { verticesDirty_ = true; }
    void setMaterialDirty() { materialDirty_ = true; }
    bool verticesDirty() const { return verticesDirty_; }

    // The canvas's side: the quads, rebuilt first when dirty.
    const VertexHelper& geometry() {
        if (verticesDirty_) {
            verticesDirty_ = false;
            helper_.clear();
            onPopulateMesh(helper_);
        }
        materialDirty_ = false;
        return helper_;
    }

private:
    bool verticesDirty_ = true;
    bool materialDirty_ = true;
    VertexHelper helper_;
};

// Places the active children of its object in a grid of `cellSize` cells `spacing` apart, from
// the top left corner, `constraintCount` to a row (at least 1), after the frame's work. In the
// scene (no canvas above) the cells' transforms are moved to their places in the group's
// rectangle as well, since there nothing else places an element by its anchors.
class GridLayoutGroup : public Behaviour<GridLayoutGroup> {
public:
    static constexpr const char* kTypeName = "GridLayoutGroup";
    Vec2 cellSize{100, 100};
    Vec2 spacing;
    int constraintCount = 2;  // columns

    template <class V>
    static void fields(V& v) {
        v("cellSize", &GridLayoutGroup::cellSize);
        v("spacing", &GridLayoutGroup::spacing);
        v("constraintCount", &GridLayoutGroup::constraintCount);
    }

    void setLayout();
    void lateUpdate() override { setLayout(); }
};

}  // namespace engine
