#pragma once
// Draws a frame into an image on the CPU: what the window would show, for headless screenshots
// and pixel tests. Text (UI text and text meshes) is left out: it needs the window's fonts.
#include "engine/render/Image.h"

namespace engine {

class World;

// A width x height picture of the world: cleared with the main camera's background (black
// without a main camera), the sprites through the main camera (by sorting order, then farther
// first), then every root canvas by its sorting order with its images in hierarchy order. The UI
// is laid out for the world's screen size and stretched to the picture. The world is made
// current for the call and the previous current world restored after it.
Image renderScene(World& w, int width, int height);

}  // namespace engine
