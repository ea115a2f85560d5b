#pragma once
// Turns touch and mouse drags into one of four swipe directions. The input is evaluated at
// most once per frame, by whoever asks first (the per-frame hook or a reader of ThisFrame),
// and the result is kept until something clears it: it is not reset when a frame begins.
#include <cstdint>
#include <map>
#include <span>
#include <string_view>

#include "engine/math.h"
#include "engine/scene/Fields.h"
#include "engine/time/Clock.h"

namespace game {

enum class SwipeGesture : std::int32_t {
    SwipeUp = 0,
    SwipeDown = 1,
    SwipeLeft = 2,
    SwipeRight = 3,
    None = 4,
};

std::span<const char* const> enumNames(SwipeGesture);
// The enumerator's name exactly, as the block controller's log lines show it.
std::string_view toString(SwipeGesture g);

class SwipeGestures : public engine::Behaviour<SwipeGestures> {
public:
    static constexpr const char* kTypeName = "SwipeGestures";

private:
    float _minDelta = 0.2f;

public:
    bool UseMouse = true;
    static constexpr std::int32_t mouseHash = 123456;
    // Public because the block controller clears it directly.
    SwipeGesture _swipeGestureThisFrame = SwipeGesture::None;
    decltype(engine::Clock::frameCount) _lastFrameUpdated = 0;
    std::map<std::int32_t, engine::Vec2> _inputStartPositions;
    engine::Vec2 startPos;

    template <class V>
    static void fields(V& v) {
        v("_minDelta", &SwipeGestures::_minDelta);
        v("UseMouse", &SwipeGestures::UseMouse);
        // A clone takes the scene's settings only; presses and results belong to the original.
        v.runtime("_swipeGestureThisFrame", &SwipeGestures::_swipeGestureThisFrame);
        v.runtime("_lastFrameUpdated", &SwipeGestures::_lastFrameUpdated);
        v.runtime("startPos", &SwipeGestures::startPos);
    }

    // Evaluates this frame's input first if nobody has yet.
    SwipeGesture ThisFrame();
    // Stores a result without evaluating.
    void ThisFrame(SwipeGesture g);

    // The swipe threshold (t, t) in pixels, from the screen size at the time of the call.
    engine::Vec2 minDeltaPixels() const;

    void EnsureInputsAreFactoredIn();
    // Stores the direction of a delta past the threshold and says whether it did.
    bool AccountForDelta(engine::Vec2 delta);
    void SaveStartPositions();

    void awake() override;
    void update() override;
};

}  // namespace game
