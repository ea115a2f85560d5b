#pragma once
// The screen the game sees: drawable size in pixels, the safe area, the orientation.
#include "engine/math.h"

namespace engine {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

struct ScreenState {
    int width = 540;
    int height = 960;
    Rect safeArea{0, 0, 540, 960};
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    float dpi = 160;
};

namespace Screen {
const ScreenState& state();
inline int width() {
    return state().width;
}
inline int height() {
    return state().height;
}
inline Rect safeArea() {
    return state().safeArea;
}
inline ScreenOrientation orientation() {
    return state().orientation;
}
inline float dpi() {
    return state().dpi;
}
}  // namespace Screen

}  // namespace engine
