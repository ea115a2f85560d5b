#pragma once
// The headless backend: a fixed clock, a screen of the caller's choosing and input scripted
// per frame. It is a real backend: the same World::frame runs on it as on the window.
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "engine/scene/World.h"

namespace headless {

class HeadlessBackend : public engine::Backend {
public:
    explicit HeadlessBackend(double step = 1.0 / 60.0) : step_(step) {}

    void setStep(double s) { step_ = s; }
    double stepSeconds() const { return step_; }
    void setScreen(int width, int height);
    void setSafeArea(engine::Rect r) { screen_.safeArea = r; }
    void setOrientation(engine::ScreenOrientation o) { screen_.orientation = o; }
    const engine::ScreenState& screen() const { return screen_; }

    // Input for the coming frame. Touches report their phases and deltas; the first touch is
    // also the primary pointer, as on a phone.
    void pressKey(engine::KeyCode k) {
        queue([k](engine::InputState& s) { s.pressKey(k); });
    }
    void releaseKey(engine::KeyCode k) {
        queue([k](engine::InputState& s) { s.releaseKey(k); });
    }
    void mouseMove(engine::Vec2 p);
    void mouseDown(engine::Vec2 p, int button = 0);
    void mouseUp(engine::Vec2 p, int button = 0);
    // Wheel steps for the coming frame (y up: away from the user).
    void scroll(engine::Vec2 d) {
        queue([d](engine::InputState& s) { s.mouseScrollDelta = s.mouseScrollDelta + d; });
    }
    void touchBegin(int finger, engine::Vec2 p);
    void touchMove(int finger, engine::Vec2 p);
    void touchEnd(int finger);
    void setTouchSupported(bool t) { touchSupported_ = t; }

    // Runs `f` before the input of the given frame number is handed over.
    void at(unsigned long long frame, std::function<void(HeadlessBackend&)> f) {
        script_[frame].push_back(std::move(f));
    }

    double beginFrame(engine::InputState& input, engine::ScreenState& screen) override;
    // Draws off screen only when a screenshot of the frame was asked for, so the picture is the
    // frame as it stood when drawn (before the end-of-frame routines ran).
    void draw(engine::World& w) override;
    std::optional<engine::Image> captureFrame(engine::World& w) override;

    // Steps the world n frames.
    void run(engine::World& w, int frames);

private:
    void queue(std::function<void(engine::InputState&)> f) { pending_.push_back(std::move(f)); }

    double step_;
    engine::ScreenState screen_;
    bool touchSupported_ = false;
    unsigned long long frame_ = 0;
    std::vector<std::function<void(engine::InputState&)>> pending_;
    std::map<unsigned long long, std::vector<std::function<void(HeadlessBackend&)>>> script_;
    std::optional<engine::Image> drawn_;
    unsigned long long drawnFrame_ = 0;
    const engine::World* drawnWorld_ = nullptr;
};

}  // namespace headless
