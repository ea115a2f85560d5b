/*
 * Arranges the scene's showcase cells in a centred grid and sets the main camera so that the whole
 * grid fits the screen. lateUpdate() watches the cell count and the screen size and calls layout()
 * when one of them changes. layout() chooses the columns, sizes the view, then places each cell
 * and fits its frame and label. It calls decorate() on a cell before using its parts, since that
 * is what creates them.
 */
#include "app/showcase/ShowcaseGrid.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

namespace app {

namespace {
constexpr float kLabelEm = 0.55f;  // label height in cell units when the screen is large enough
constexpr int kLabelFontSize = 48;
constexpr float kGlyphWidth = 0.55f;  // a label character's width, in ems, for the fit
}  // namespace

void ShowcaseCell::decorate() {
    // layout() calls this on each pass; the label's reference marks a cell as done, so no second
    // frame or label is added.
    if (labelText) return;
    engine::World& w = world();
    if (auto panel = w.assets().find<engine::Sprite>("panel")) {
        engine::Object* frame = w.createObject("Frame");
        frame->transform().setParent(&transform(), false);
        auto* r = frame->addComponent<engine::SpriteRenderer>();
        r->sprite = panel;
        r->color = engine::Color::rgb8(34, 38, 58);
        r->sortingOrder = -100;
        frame->transform().localPosition = {0, 0, 1};
    }
    engine::Object* label = w.createObject("Label");
    label->transform().setParent(&transform(), false);
    auto* t = label->addComponent<engine::TextMesh>();
    // The local variable label hides the member of that name, hence this->.
    t->text = this->label;
    t->color = engine::Color::rgb8(200, 210, 255);
    t->fontSize = kLabelFontSize;
    t->anchor = engine::TextAnchor::UpperCenter;
    t->sortingOrder = 100;
    labelText = engine::Ref<engine::TextMesh>(t);
}

void ShowcaseGrid::start() {
    layout();
}

void ShowcaseGrid::lateUpdate() {
    const engine::ScreenState& s = world().screen();
    // The search has to match the one in layout(): if the two counted differently, the grid would
    // be laid out again on every frame.
    const int cells = static_cast<int>(world().findObjectsOfType<ShowcaseCell>(true).size());
    if (cells != laidCells_ || s.width != laidWidth_ || s.height != laidHeight_) layout();
}

void ShowcaseGrid::layout() {
    engine::World& w = world();
    const std::vector<ShowcaseCell*> cells = w.findObjectsOfType<ShowcaseCell>(true);
    const engine::ScreenState& s = w.screen();
    laidCells_ = static_cast<int>(cells.size());
    laidWidth_ = s.width;
    laidHeight_ = s.height;
    // At least 1, so that a scene without cells still gets one column and a view of nonzero size.
    const int n = std::max(1, laidCells_);
    const float aspect = s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
    const float pitch = cellSize + gap;

    // The column count that needs the smallest view, that is, shows the cells largest.
    int bestColumns = 1;
    float bestHalfHeight = 0;
    for (int c = 1; c <= n; ++c) {
        // Rounds up, so a partly filled last row counts: 7 cells in 3 columns need 3 rows.
        const int rows = (n + c - 1) / c;
        const float width = c * pitch + gap, height = rows * pitch + gap;
        // The half height that takes in both directions. Six cells with a pitch of 11 and a gap of
        // 1 at 16:9 need 17 with 2 columns, 11.5 with 3 and about 12.7 with 4, so 3 columns win.
        const float halfHeight = std::max(height * 0.5f, width * 0.5f / aspect);
        // The small margin keeps rounding noise from deciding a tie; the fewer columns then stay.
        if (c == 1 || halfHeight < bestHalfHeight - 1e-4f) {
            bestColumns = c;
            bestHalfHeight = halfHeight;
        }
    }
    columns_ = bestColumns;
    const int rows = (n + columns_ - 1) / columns_;
    // The bare grid, without the outer gap that the view's size above includes on each side.
    const float width = columns_ * pitch - gap, height = rows * pitch - gap;

    if (engine::Camera* cam = engine::Camera::main()) {
        cam->orthographic = true;
        cam->orthographicSize = bestHalfHeight;
        engine::Transform& ct = cam->transform();
        const engine::Vec3 p = ct.position();
        // The grid is centred on the world's origin, so the camera goes there too and keeps its
        // own depth.
        ct.setPosition({0, 0, p.z});
    }
    const float pixelsPerUnit = s.height > 0 && bestHalfHeight > 0 ? s.height / (2 * bestHalfHeight) : 1.0f;

    for (int i = 0; i < laidCells_; ++i) {
        ShowcaseCell& cell = *cells[static_cast<std::size_t>(i)];
        cell.decorate();
        const int col = i % columns_, row = i / columns_;
        // Cells fill rows from the top left. With a cell size of 10 and a pitch of 11, three
        // columns are 32 wide and their centres fall at -11, 0 and 11.
        const float x = -width * 0.5f + cellSize * 0.5f + col * pitch;
        const float y = height * 0.5f - cellSize * 0.5f - row * pitch;
        engine::Transform& t = cell.transform();
        t.setPosition({x, y, t.position().z});
        if (engine::TextMesh* label = cell.labelText.get()) {
            // Never smaller than labelPixels on screen, never wider than the cell.
            const float fitEm =
                0.94f * cellSize / (kGlyphWidth * static_cast<float>(std::max<std::size_t>(1, label->text.size())));
            // The upper bounds win over the minimum: in a cell of size 10, a label of 20
            // characters gets at most 9.4 / 11, about 0.85, even if labelPixels asks for more. A
            // short label stops at 1.2.
            const float em = std::min({std::max(kLabelEm, labelPixels / pixelsPerUnit), fitEm, cellSize * 0.12f});
            label->characterSize = em / static_cast<float>(label->fontSize);
            label->transform().localPosition = {0, cellSize * 0.5f - 0.45f, 0};
        }
        if (engine::Transform* frame = t.find("Frame")) {
            if (auto* r = frame->object().getComponent<engine::SpriteRenderer>(); r && r->sprite) {
                const engine::Vec2 size = r->sprite->sizeInUnits();
                // Scales by the sprite's real size, so the frame covers the cell whatever the
                // picture measures; a sprite of zero size is left alone to avoid dividing by zero.
                if (size.x > 0 && size.y > 0) frame->localScale = {cellSize / size.x, cellSize / size.y, 1};
            }
        }
    }
}

}  // namespace app
