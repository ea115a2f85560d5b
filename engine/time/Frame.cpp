// One frame, in this order (both backends run the same loop; only clock and input differ):
//  1. input and screen from the backend; frame number, unscaled and game time advance
//  2. fixed physics steps (zero or more)
//  3. first-frame hooks of components enabled and not yet started
//  4. per-frame hooks, in creation order
//  5. scheduled calls that are due; routines waiting for the next frame or for seconds
//  6. after-frame hooks
//  7. objects destroyed during the frame are removed
//  8. the backend draws
//  9. routines waiting for the end of the frame; the backend's end of frame (screenshots);
//     stored settings changed during the frame reach the disk
#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/physics/Physics2D.h"
#include "engine/scene/World.h"
#include "engine/services/Ads.h"
#include "engine/store/Settings.h"

namespace engine {

namespace Time {
const Clock& clock() { return World::current()->clock(); }
void setTimeScale(float s) { World::current()->clock().timeScale = std::max(0.0f, s); }
void setMaximumDeltaTime(float s) { World::current()->clock().maximumDeltaTime = s; }
}  // namespace Time
namespace Input {
const InputState& state() { return World::current()->input(); }
}  // namespace Input
namespace Screen {
const ScreenState& state() { return World::current()->screen(); }
}  // namespace Screen

void World::frame(Backend& backend) {
    makeCurrent();
    // 1
    const double step = backend.beginFrame(input_, screen_);
    input_.applyAliases();
    ++clock_.frameCount;
    clock_.unscaledDeltaTime = static_cast<float>(step);
    clock_.unscaledTime += step;
    clock_.deltaTime = std::min(static_cast<float>(step), clock_.maximumDeltaTime) * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    if (!audio_->hasDevice()) audio_->advance(step);
    progressLoads();
    ads::sdk().pump();
    // 2
    while (clock_.fixedDeltaTime > 0 && clock_.fixedTime + clock_.fixedDeltaTime <= clock_.time + 1e-9) {
        clock_.fixedTime += clock_.fixedDeltaTime;
        runFixedUpdates();
        physics2D_->step(clock_.fixedDeltaTime);
    }
    // 3, 4
    runStarts();
    runUpdates();
    // 5
    runScheduledCalls();
    runRoutines(false);
    // 6, 7
    runLateUpdates();
    removeDestroyed();
    // 8, 9
    backend.draw(*this);
    runRoutines(true);
    backend.endOfFrame(*this);
    sweepRoutines();
    if (settings_) settings_->flushIfDirty();
}

namespace {
class FixedStep : public Backend {
public:
    explicit FixedStep(double dt) : dt_(dt) {}
    double beginFrame(InputState&, ScreenState&) override { return dt_; }

private:
    double dt_;
};
}  // namespace

void World::step(double dt) {
    FixedStep b(dt);
    frame(b);
}

// Per-frame hooks walk the creation order by index: components created during the pass are
// appended and wait for their first frame (step 3 of the next frame).
void World::runStarts() {
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = order_[i];
        if (!c || c->started_ || !c->enabledCalled_) continue;
        c->started_ = true;
        dispatch(*c, "Start", [c] { c->start(); });
    }
}

void World::runUpdates() {
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = order_[i];
        if (c && c->started_ && c->enabledCalled_) dispatch(*c, "Update", [c] { c->update(); });
    }
}

void World::runLateUpdates() {
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = order_[i];
        if (c && c->started_ && c->enabledCalled_) dispatch(*c, "LateUpdate", [c] { c->lateUpdate(); });
    }
}

void World::runFixedUpdates() {
    const std::size_t n = order_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = order_[i];
        if (c && c->started_ && c->enabledCalled_) dispatch(*c, "FixedUpdate", [c] { c->fixedUpdate(); });
    }
}

}  // namespace engine
