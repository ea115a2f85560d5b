#include "game/core/SwipeGestures.h"

#include <algorithm>
#include <array>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace game {

namespace {
constexpr std::array<const char*, 5> kNames{"SwipeUp", "SwipeDown", "SwipeLeft", "SwipeRight", "None"};
}

std::span<const char* const> enumNames(SwipeGesture) {
    return kNames;
}

std::string_view toString(SwipeGesture g) {
    const auto i = static_cast<std::size_t>(g);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

SwipeGesture SwipeGestures::ThisFrame() {
    EnsureInputsAreFactoredIn();
    return _swipeGestureThisFrame;
}

void SwipeGestures::ThisFrame(SwipeGesture g) {
    _swipeGestureThisFrame = g;
}

engine::Vec2 SwipeGestures::minDeltaPixels() const {
    // The factor applies twice on purpose: 0.2 gives 0.04 of the shorter screen side.
    const float w = _minDelta * static_cast<float>(engine::Screen::width());
    const float h = _minDelta * static_cast<float>(engine::Screen::height());
    const float t = _minDelta * std::min(w, h);
    return {t, t};
}

bool SwipeGestures::AccountForDelta(engine::Vec2 delta) {
    const engine::Vec2 t = minDeltaPixels();
    // Sideways first: a diagonal drag past the threshold sideways counts as sideways.
    if (delta.x > t.x) {
        _swipeGestureThisFrame = SwipeGesture::SwipeRight;
    } else if (delta.x < -t.x) {
        _swipeGestureThisFrame = SwipeGesture::SwipeLeft;
    } else if (delta.y < -t.y) {
        _swipeGestureThisFrame = SwipeGesture::SwipeDown;
    } else if (delta.y > t.y) {
        _swipeGestureThisFrame = SwipeGesture::SwipeUp;
    } else {
        return false;
    }
    return true;
}

void SwipeGestures::SaveStartPositions() {
    using engine::Input::getTouch;
    for (int i = 0; i < engine::Input::touchCount(); ++i)
        if (getTouch(i).phase == engine::TouchPhase::Began) startPos = getTouch(i).position;
    if (engine::Input::getMouseButtonDown(0)) _inputStartPositions[mouseHash] = engine::Input::mousePosition();
    // Removed in the release frame, so a press is never classified as it ends.
    if (engine::Input::getMouseButtonUp(0)) _inputStartPositions.erase(mouseHash);
}

void SwipeGestures::EnsureInputsAreFactoredIn() {
    namespace Input = engine::Input;
    const auto frame = engine::Time::frameCount();
    if (_lastFrameUpdated < frame) {
        SaveStartPositions();
        if (auto it = _inputStartPositions.find(mouseHash);
            Input::mousePresent() && UseMouse && it != _inputStartPositions.end()) {
            // One press yields at most one mouse swipe.
            if (AccountForDelta(Input::mousePosition() - it->second)) _inputStartPositions.erase(it);
        }
        if (Input::touchCount() > 0 && Input::getTouch(0).phase == engine::TouchPhase::Ended)
            _swipeGestureThisFrame = SwipeGesture::None;
        if (Input::touchSupported()) {
            // Every moving touch is measured from where the latest touch began; later ones win.
            for (int i = 0; i < Input::touchCount(); ++i) {
                const engine::Touch& touch = Input::getTouch(i);
                if (touch.phase == engine::TouchPhase::Moved) AccountForDelta(touch.position - startPos);
            }
        }
    }
    _lastFrameUpdated = frame;
}

void SwipeGestures::awake() {
    _inputStartPositions.clear();
    _swipeGestureThisFrame = SwipeGesture::None;
}

void SwipeGestures::update() {
    EnsureInputsAreFactoredIn();
}

}  // namespace game
