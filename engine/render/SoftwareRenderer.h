#pragma once
// A picture of a world drawn on the CPU: what the window would show, for headless screenshots and
// pixel tests, text included (set in the window's fonts).
#include "engine/render/Image.h"

namespace engine {

class World;

// A width x height picture of the world: the frame's draw list (DrawListBuilder.h) painted by
// the software painter (SoftwarePainter.h) over opaque black. It is opaque: every alpha is 255.
Image renderScene(World& w, int width, int height);

}  // namespace engine
