/*
 * Divides the object's rectangle, less a fixed 135 units each way, evenly among the columns and
 * rows.
 */
#include "game/toolbox/DynamicGrid.h"

#include "engine/log.h"
#include "engine/render/UIGraphic.h"

namespace game {

void DynamicGrid::resize() {
    if (col <= 0 || row <= 0) {
        // Logged once per run of bad counts, since this is reached every frame; good counts clear
        // the flag.
        if (!refused_)
            engine::Log::error("DynamicGrid: col and row must be above 0, not " + std::to_string(col) + " and " +
                               std::to_string(row) + "; the cells keep their size");
        refused_ = true;
        return;
    }
    refused_ = false;
    auto* grid = gameObject().getComponent<engine::GridLayoutGroup>();
    auto* rt = gameObject().getComponent<engine::RectTransform>();
    if (!grid || !rt) return;
    const engine::Rect r = rt->rect();
    // A width of 1135 with 4 columns gives cells 250 wide.
    grid->cellSize = {(r.width - 135) / static_cast<float>(col), (r.height - 135) / static_cast<float>(row)};
}

}  // namespace game
