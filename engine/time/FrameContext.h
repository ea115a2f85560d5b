#pragma once
// What a frame reads: the clocks, the input and the screen, filled at step 1 of each frame.
#include <algorithm>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/time/Clock.h"

namespace engine {

struct FrameContext {
    Clock clock;
    InputState input;
    ScreenState screen;

    // Step 1, once the backend filled input and screen: a new frame of `step` seconds.
    void advance(double step) {
        input.applyAliases();
        ++clock.frameCount;
        clock.unscaledDeltaTime = static_cast<float>(step);
        clock.unscaledTime += step;
        clock.deltaTime = std::min(static_cast<float>(step), clock.maximumDeltaTime) * clock.timeScale;
        clock.time += clock.deltaTime;
    }
    // How many fixed steps are due now; each call takes one (step 2).
    bool takeFixedStep() {
        if (clock.fixedDeltaTime <= 0 || clock.fixedTime + clock.fixedDeltaTime > clock.time + 1e-9) return false;
        clock.fixedTime += clock.fixedDeltaTime;
        return true;
    }
};

}  // namespace engine
