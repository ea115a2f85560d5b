/*
 * Turns a world into a draw list, then into a CPU-painted picture.
 */
#include "engine/render/SoftwareRenderer.h"

#include "engine/render/DrawListBuilder.h"
#include "engine/render/SoftwarePainter.h"

namespace engine {

Image renderScene(World& w, int width, int height) {
    // Sizes below 1 never reach the builder or painter.
    if (width <= 0 || height <= 0) return Image();
    DrawList list;
    buildDrawList(w, width, height, list);
    return paintDrawList(list, width, height);
}

}  // namespace engine
