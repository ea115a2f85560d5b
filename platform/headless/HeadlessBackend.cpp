/*
 * Feeds a world scripted input and a fixed time step, and takes pictures of its frames without a
 * window. Input calls change nothing at once: they queue closures that beginFrame applies to the
 * InputState it is given, after running the calls scripted for that frame and ageing the touches
 * left from the frame before. draw keeps a picture when one is wanted, and captureFrame hands it
 * out.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>

namespace headless {

using engine::InputState;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

void HeadlessBackend::setScreen(int width, int height) {
    screen_.width = width;
    screen_.height = height;
    // Resets the safe area to the whole screen, so setSafeArea has to come after this call to have
    // effect.
    screen_.safeArea = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

void HeadlessBackend::mouseMove(Vec2 p) {
    queue([p](InputState& s) { s.mousePosition = p; });
}
void HeadlessBackend::mouseDown(Vec2 p, int button) {
    queue([p, button](InputState& s) {
        s.mousePosition = p;
        s.pressMouse(button);
    });
}
void HeadlessBackend::mouseUp(Vec2 p, int button) {
    queue([p, button](InputState& s) {
        s.mousePosition = p;
        s.releaseMouse(button);
    });
}

void HeadlessBackend::touchBegin(int finger, Vec2 p) {
    queue([finger, p](InputState& s) {
        // Evaluated when the queue is applied, after touches that ended a frame ago are gone.
        const bool first = s.touches.empty();
        s.touches.push_back(Touch{finger, p, {}, 0, 1, TouchPhase::Began});
        if (first) {
            s.mousePosition = p;
            s.pressMouse(0);
        }
    });
}

void HeadlessBackend::touchMove(int finger, Vec2 p) {
    queue([finger, p](InputState& s) {
        for (std::size_t i = 0; i < s.touches.size(); ++i) {
            Touch& t = s.touches[i];
            if (t.fingerId != finger) continue;
            // Adds up over several moves in one frame: from x 0 to 3 and then 5 gives 3 + 2 = 5.
            // The old position is needed here, so it is overwritten afterwards.
            t.deltaPosition = t.deltaPosition + (p - t.position);
            t.position = p;
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            if (i == 0) s.mousePosition = p;
        }
    });
}

void HeadlessBackend::touchEnd(int finger) {
    queue([finger](InputState& s) {
        for (std::size_t i = 0; i < s.touches.size(); ++i) {
            Touch& t = s.touches[i];
            if (t.fingerId != finger) continue;
            // The touch stays listed for this frame so that its end can be seen; the next
            // beginFrame removes it.
            t.phase = TouchPhase::Ended;
            if (i == 0) s.releaseMouse(0);
        }
    });
}

double HeadlessBackend::beginFrame(InputState& input, engine::ScreenState& screen) {
    ++frame_;
    if (auto it = script_.find(frame_); it != script_.end()) {
        // Taken out of the map first, so a call that schedules more through at() cannot grow the
        // vector being looped over.
        auto calls = std::move(it->second);
        script_.erase(it);
        for (auto& f : calls) f(*this);
    }
    input.beginFrame();
    std::erase_if(input.touches,
                  [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (Touch& t : input.touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
        t.deltaTime = static_cast<float>(step_);
    }
    // Applied after the ageing above, which would otherwise turn a new touch from Began to
    // Stationary and clear its delta.
    for (auto& f : pending_) f(input);
    pending_.clear();
    input.touchSupported = touchSupported_;
    screen = screen_;
    return step_;
}

void HeadlessBackend::draw(engine::World& w) {
    drawn_.reset();
    if (w.frameCaptures().empty()) return;
    drawn_ = Backend::captureFrame(w);
    drawnFrame_ = w.clock().frameCount;
    drawnWorld_ = &w;
}

std::optional<engine::Image> HeadlessBackend::captureFrame(engine::World& w) {
    if (drawn_ && drawnWorld_ == &w && drawnFrame_ == w.clock().frameCount) {
        // Handed over rather than copied (a whole picture); a second reading draws again.
        std::optional<engine::Image> frame = std::move(drawn_);
        // A moved-from optional still holds a value, so without the reset a second call would
        // return an emptied picture.
        drawn_.reset();
        return frame;
    }
    return Backend::captureFrame(w);  // asked for after the draw: the frame as it stands now
}

void HeadlessBackend::run(engine::World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.frame(*this);
}

}  // namespace headless
