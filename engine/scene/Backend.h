#pragma once
// What the world asks of the platform each frame (headless for tests, SDL2 for players).
#include <optional>

#include "engine/input/Input.h"
#include "engine/render/Image.h"
#include "engine/render/Screen.h"

namespace engine {

class World;

class Backend {
public:
    virtual ~Backend() = default;
    // Fills the input and the screen for the coming frame; returns the frame step in seconds.
    virtual double beginFrame(InputState& input, ScreenState& screen) = 0;
    virtual void draw(World&) {}
    // Step 9, after the routines waiting for the end of the frame. The default serves the
    // frame's screenshot requests (Screenshot::serveRequests); a backend that overrides it
    // calls Backend::endOfFrame(w) while its drawn frame can still be read.
    virtual void endOfFrame(World& w);
    // The frame as drawn, opaque, at the screen's size; nullopt when it cannot be read. The
    // default draws it again with the software renderer (defined in Screenshot.cpp).
    virtual std::optional<Image> captureFrame(World& w);
};

}  // namespace engine
