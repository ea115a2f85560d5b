/*
 * Applies SDL key, mouse and finger events to an InputState the caller owns. A frame opens with
 * beginFrame, which drops the touches that ended, and then handle takes the events one by one. A
 * finger event goes through idFor, which turns SDL's device and finger pair into a small id, and
 * that id finds the touch in input.touches. The touch at index 0 also drives the mouse position
 * and button 0, standing in for the mouse events SDL makes from touches, which handle swallows. An
 * end that comes too early waits in pendingEnds_ for the next beginFrame.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

namespace sdl {

using engine::InputState;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

KeyCode mapKey(SDL_Keycode key) {
    // The three ranges are mapped by offset, so KeyCode must list its letters, digits and function
    // keys in SDL's order without gaps: SDLK_c is 2 past SDLK_a and gives KeyCode::A + 2.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
    switch (key) {
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return KeyCode::Return;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return KeyCode::Escape;  // the phone's back key
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        default:
            return KeyCode::None;
    }
}

SDL_Keycode sdlKeyFor(KeyCode key) {
    if (key == KeyCode::None) return SDLK_UNKNOWN;
    // The search runs mapKey backwards, so the two directions cannot disagree. A key added to the
    // switch in mapKey needs an entry here too, or it comes back as SDLK_UNKNOWN. The keypad's
    // Enter and the back key are left out, as Return and Escape already stand for their codes.
    static constexpr SDL_Keycode kNamed[] = {SDLK_SPACE,  SDLK_RETURN, SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_TAB,
                                             SDLK_LEFT,   SDLK_RIGHT,  SDLK_UP,     SDLK_DOWN,      SDLK_LSHIFT,
                                             SDLK_RSHIFT, SDLK_LCTRL,  SDLK_RCTRL,  SDLK_LALT,      SDLK_RALT};
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k)
        if (mapKey(k) == key) return k;
    for (SDL_Keycode k = SDLK_0; k <= SDLK_9; ++k)
        if (mapKey(k) == key) return k;
    for (SDL_Keycode k = SDLK_F1; k <= SDLK_F12; ++k)
        if (mapKey(k) == key) return k;
    for (SDL_Keycode k : kNamed)
        if (mapKey(k) == key) return k;
    return SDLK_UNKNOWN;
}

namespace {

// SDL numbers buttons from 1 (left, middle, right); the engine's 0, 1, 2 are left, right, middle.
int mouseButton(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            // Other buttons have no number in the engine; handle reports their events as not
            // consumed.
            return -1;
    }
}

}  // namespace

Vec2 InputTranslator::mousePoint(int x, int y, const Geometry& g) const {
    // A window size of zero would divide by zero, so the scale is then 1. With a window 100 high
    // and a drawable 200 high, sy is 2: y = 0 gives row 199 and y = 99 gives row 1.
    const float sx = g.windowWidth > 0 ? static_cast<float>(g.drawableWidth) / g.windowWidth : 1.0f;
    const float sy = g.windowHeight > 0 ? static_cast<float>(g.drawableHeight) / g.windowHeight : 1.0f;
    // Pixel rows: the top row of the window is row height-1 of the game's screen.
    return {x * sx, static_cast<float>(g.drawableHeight) - 1 - y * sy};
}

Vec2 InputTranslator::touchPoint(float x, float y, const Geometry& g) const {
    // SDL gives finger positions as fractions of the window, with y growing downwards. On an 800 x
    // 600 drawable, (0.25, 0.25) becomes (200, 450).
    return {x * g.drawableWidth, (1 - y) * g.drawableHeight};
}

void InputTranslator::beginFrame(InputState& input, double step) {
    input.beginFrame();
    // This comes before the held-back ends are applied below: a touch ended there must stay listed
    // for this whole frame and go at the next call.
    std::erase_if(input.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : input.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = static_cast<float>(step);
    }
    for (const auto& [id, p] : pendingEnds_)
        for (std::size_t i = 0; i < input.touches.size(); ++i)
            if (input.touches[i].fingerId == id) {
                Touch& t = input.touches[i];
                // The delta is taken before the position is overwritten, and after the loop above
                // has cleared the old one, so it holds just the step to where the finger lifted.
                t.deltaPosition = p - t.position;
                t.position = p;
                endTouch(input, i);
            }
    pendingEnds_.clear();
}

int InputTranslator::idFor(std::int64_t device, std::int64_t finger, const InputState* input) {
    const auto key = std::make_pair(device, finger);
    if (auto it = fingerIds_.find(key); it != fingerIds_.end()) return it->second;
    if (!input) return -1;
    // An id stays taken while its touch is listed, also in the frame after it ended.
    auto taken = [&](int v) {
        // fingerUp forgets the finger at once, so fingerIds_ alone does not show which ids are in
        // use. With fingers 0 and 1 down and 0 lifted, a new finger gets 2 while touch 0 is still
        // listed, and 0 once it is gone.
        return pendingEnds_.count(v) > 0 ||
               std::any_of(fingerIds_.begin(), fingerIds_.end(), [v](const auto& kv) { return kv.second == v; }) ||
               std::any_of(input->touches.begin(), input->touches.end(),
                           [v](const Touch& t) { return t.fingerId == v; });
    };
    int id = 0;
    while (taken(id)) ++id;
    fingerIds_.emplace(key, id);
    return id;
}

void InputTranslator::fingerDown(const SDL_TouchFingerEvent& f, InputState& input, const Geometry& g) {
    if (idFor(f.touchId, f.fingerId, nullptr) >= 0) return;  // already down
    const int id = idFor(f.touchId, f.fingerId, &input);
    const Vec2 p = touchPoint(f.x, f.y, g);
    // Read before the push below, after which the list is never empty.
    const bool first = input.touches.empty();
    Touch t;
    t.fingerId = id;
    t.position = p;
    t.phase = TouchPhase::Began;
    input.touches.push_back(t);
    if (first) {
        // The position goes in with the press, so that the press is seen where the finger landed.
        input.mousePosition = p;
        input.pressMouse(0);
    }
}

void InputTranslator::fingerMotion(const SDL_TouchFingerEvent& f, InputState& input, const Geometry& g) {
    const int id = idFor(f.touchId, f.fingerId, nullptr);
    if (id < 0) return;  // a finger that went down before the window saw it
    const Vec2 p = touchPoint(f.x, f.y, g);
    for (std::size_t i = 0; i < input.touches.size(); ++i) {
        Touch& t = input.touches[i];
        if (t.fingerId != id || t.phase == TouchPhase::Ended) continue;
        // Several motions can arrive in one frame, so their steps add up: from 10 to 12 to 15
        // gives 2 + 3 = 5.
        t.deltaPosition += p - t.position;
        t.position = p;
        // A touch that moves in the frame it began stays Began, or the game would miss its start;
        // the delta still tells of the move.
        if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
        if (i == 0) input.mousePosition = p;
    }
}

void InputTranslator::fingerUp(const SDL_TouchFingerEvent& f, InputState& input, const Geometry& g) {
    const int id = idFor(f.touchId, f.fingerId, nullptr);
    if (id < 0) return;
    fingerIds_.erase({f.touchId, f.fingerId});
    const Vec2 p = touchPoint(f.x, f.y, g);
    for (std::size_t i = 0; i < input.touches.size(); ++i) {
        Touch& t = input.touches[i];
        if (t.fingerId != id || t.phase == TouchPhase::Ended) continue;
        if (t.phase == TouchPhase::Began) {
            // Ending it now would overwrite Began before the game saw it. The lift position is
            // kept, and beginFrame moves the touch there when it ends it.
            pendingEnds_[id] = p;
            return;
        }
        t.deltaPosition += p - t.position;
        t.position = p;
        endTouch(input, i);
        return;
    }
}

// The caller sets the touch's final position first, since the mouse takes it from there. The touch
// stays in the list, marked Ended, until the next beginFrame removes it.
void InputTranslator::endTouch(InputState& input, std::size_t i) {
    input.touches[i].phase = TouchPhase::Ended;
    if (i == 0) {
        input.mousePosition = input.touches[i].position;
        input.releaseMouse(0);
    }
}

bool InputTranslator::handle(const SDL_Event& e, InputState& input, const Geometry& g) {
    switch (e.type) {
        case SDL_KEYDOWN: {
            if (e.key.repeat) return true;  // held is held; a repeat is no new press
            const KeyCode k = mapKey(e.key.keysym.sym);
            if (k == KeyCode::None) return false;
            input.pressKey(k);
            return true;
        }
        case SDL_KEYUP: {
            const KeyCode k = mapKey(e.key.keysym.sym);
            if (k == KeyCode::None) return false;
            input.releaseKey(k);
            return true;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;  // touches report themselves
            input.mousePosition = mousePoint(e.motion.x, e.motion.y, g);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;
            const int b = mouseButton(e.button.button);
            if (b < 0) return false;
            // Set before the press or release is recorded, as a click may come without a motion
            // event to the same place.
            input.mousePosition = mousePoint(e.button.x, e.button.y, g);
            if (e.type == SDL_MOUSEBUTTONDOWN)
                input.pressMouse(b);
            else
                input.releaseMouse(b);
            return true;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return true;
            // SDL reports the opposite sign when the system's scrolling is flipped; multiplying by
            // -1 turns it back.
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            // Added rather than assigned, so that two wheel events of one notch in a frame count
            // as 2.
            input.mouseScrollDelta.x += flip * static_cast<float>(e.wheel.x);
            input.mouseScrollDelta.y += flip * static_cast<float>(e.wheel.y);
            return true;
        }
        case SDL_FINGERDOWN:
            input.touchSupported = true;
            fingerDown(e.tfinger, input, g);
            return true;
        case SDL_FINGERMOTION:
            fingerMotion(e.tfinger, input, g);
            return true;
        case SDL_FINGERUP:
            fingerUp(e.tfinger, input, g);
            return true;
        default:
            return false;
    }
}

void InputTranslator::releaseAll(InputState& input) {
    // These are the three numbers mouseButton can give. Button 0 may be held by a touch, and is
    // let go here because the touches below are cancelled without endTouch.
    for (int b = 0; b < 3; ++b)
        if (input.mouseHeld[b]) input.releaseMouse(b);
    for (int k = 0; k < static_cast<int>(KeyCode::Count); ++k)
        if (input.keyHeld[k]) input.releaseKey(static_cast<KeyCode>(k));
    for (Touch& t : input.touches)
        if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
    // Fingers still on the screen are now unknown: their later motions and lifts find no id and
    // are ignored until they go down again. The cancelled touches stay listed for this frame, so a
    // new finger does not take their ids yet.
    fingerIds_.clear();
    pendingEnds_.clear();
}

}  // namespace sdl
