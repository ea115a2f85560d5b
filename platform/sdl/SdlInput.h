#pragma once
// Turns SDL's events into the engine's per-frame input state. Kept apart from the window so the
// mapping can be checked with hand-made events, without a display.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <utility>

#include "engine/input/Input.h"

namespace sdl {

// Maps an SDL key to the engine's key code; KeyCode::None for keys the game has no name for.
engine::KeyCode mapKey(SDL_Keycode key);
// The SDL key that maps to `key` (the first one, for keys with two); SDLK_UNKNOWN for None.
SDL_Keycode sdlKeyFor(engine::KeyCode key);

// The window's geometry for coordinate conversion: events come in window coordinates (points),
// the game sees drawable pixels with the origin at the bottom left.
struct Geometry {
    int windowWidth = 1, windowHeight = 1;
    int drawableWidth = 1, drawableHeight = 1;
};

class InputTranslator {
public:
    // Starts a frame: clears last frame's edges, drops touches that ended last frame, turns the
    // rest stationary and applies the touch ends held back from last frame.
    void beginFrame(engine::InputState& input, double step);

    // Applies one event. Returns true when the event was input (consumed here).
    bool handle(const SDL_Event& e, engine::InputState& input, const Geometry& g);

    // Lets go of everything held: the window lost focus and will not see the releases.
    void releaseAll(engine::InputState& input);

private:
    engine::Vec2 mousePoint(int x, int y, const Geometry& g) const;
    engine::Vec2 touchPoint(float x, float y, const Geometry& g) const;
    void fingerDown(const SDL_TouchFingerEvent& f, engine::InputState& input, const Geometry& g);
    void fingerMotion(const SDL_TouchFingerEvent& f, engine::InputState& input, const Geometry& g);
    void fingerUp(const SDL_TouchFingerEvent& f, engine::InputState& input, const Geometry& g);
    void endTouch(engine::InputState& input, std::size_t i);
    // The game's id of an SDL finger; a new one (lowest free) when `input` is given, else -1.
    int idFor(std::int64_t device, std::int64_t finger, const engine::InputState* input);

    // SDL's finger ids are large and per device; the game sees small ids, the lowest free one
    // first, as a phone reports them.
    std::map<std::pair<std::int64_t, std::int64_t>, int> fingerIds_;
    // A touch that began and ended between two frames still shows its Began frame; its end
    // comes in the next frame.
    std::map<int, engine::Vec2> pendingEnds_;
};

}  // namespace sdl
