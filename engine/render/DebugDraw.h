#pragma once
// Debug lines and rays, in scene coordinates, shown for a time in game seconds (0: this frame).
// They are drawn through the main camera in an overlay of the window only, and only when the
// overlay is switched on (`--debug-draw`): never in the game's own picture or its screenshots.
#include <vector>

#include "engine/math.h"
#include "engine/render/DrawList.h"

namespace engine {

class World;

namespace Debug {

void drawLine(Vec3 start, Vec3 end, Color color = Color::white(), float duration = 0);
void drawRay(Vec3 start, Vec3 direction, Color color = Color::white(), float duration = 0);

// Whether the overlay is drawn (the window's --debug-draw).
void setOverlayEnabled(bool on);
bool overlayEnabled();

struct Line {
    Vec3 start, end;
    Color color;
    double until;              // game time after which it goes
    unsigned long long frame;  // the frame it was added in
};
// The world's lines still shown at this frame (those that ran out are dropped first).
const std::vector<Line>& lines(World& w);

// The overlay of a width x height window: every line of the world as a thin quad (a list
// without commands when the overlay is off or there are none).
void buildOverlay(World& w, int width, int height, DrawList& out);

}  // namespace Debug
}  // namespace engine
