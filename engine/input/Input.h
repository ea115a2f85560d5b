#pragma once
// Per-frame input state, filled by the backend at the start of every frame.
// Screen coordinates are pixels with the origin at the bottom left, y up.
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

enum class KeyCode {
    None,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Count
};
std::span<const char* const> enumNames(KeyCode);
std::string_view keyName(KeyCode k);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position;
    Vec2 deltaPosition;  // since the last frame
    float deltaTime = 0;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

struct InputState {
    std::vector<Touch> touches;
    Vec2 mousePosition;
    Vec2 mouseScrollDelta;  // wheel steps this frame: y up is away from the user, x right
    std::array<bool, 3> mouseDown{}, mouseHeld{}, mouseUp{};
    std::array<bool, static_cast<int>(KeyCode::Count)> keyDown{}, keyHeld{}, keyUp{};
    bool touchSupported = false;
    bool mousePresent = true;

    // Clears the one-frame edges, keeps what is held.
    void beginFrame() {
        mouseDown.fill(false);
        mouseUp.fill(false);
        mouseScrollDelta = {};
        keyDown.fill(false);
        keyUp.fill(false);
    }
    void pressKey(KeyCode k) { keyDown[idx(k)] = keyHeld[idx(k)] = true; }
    void releaseKey(KeyCode k) {
        keyUp[idx(k)] = true;
        keyHeld[idx(k)] = false;
    }
    void pressMouse(int b) { mouseDown[b] = mouseHeld[b] = true; }
    void releaseMouse(int b) {
        mouseUp[b] = true;
        mouseHeld[b] = false;
    }
    static int idx(KeyCode k) { return static_cast<int>(k); }

    // A second key for the same control: while an alias is set, `from` also presses `to`.
    std::vector<std::pair<KeyCode, KeyCode>> aliases;
    void applyAliases() {
        for (auto [from, to] : aliases) {
            keyDown[idx(to)] = keyDown[idx(to)] || keyDown[idx(from)];
            keyHeld[idx(to)] = keyHeld[idx(to)] || keyHeld[idx(from)];
            keyUp[idx(to)] = keyUp[idx(to)] || keyUp[idx(from)];
        }
    }
};

// The current world's input.
namespace Input {
const InputState& state();
inline bool getKeyDown(KeyCode k) {
    return state().keyDown[InputState::idx(k)];
}
inline bool getKey(KeyCode k) {
    return state().keyHeld[InputState::idx(k)];
}
inline bool getMouseButtonDown(int b) {
    return state().mouseDown[b];
}
inline bool getMouseButton(int b) {
    return state().mouseHeld[b];
}
inline bool getMouseButtonUp(int b) {
    return state().mouseUp[b];
}
inline Vec2 mousePosition() {
    return state().mousePosition;
}
inline Vec2 mouseScrollDelta() {
    return state().mouseScrollDelta;
}
inline int touchCount() {
    return static_cast<int>(state().touches.size());
}
inline const Touch& getTouch(int i) {
    return state().touches.at(i);
}
inline bool touchSupported() {
    return state().touchSupported;
}
inline bool mousePresent() {
    return state().mousePresent;
}
}  // namespace Input

}  // namespace engine
