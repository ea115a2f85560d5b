// One frame, in this order (both backends run the same loop; only clock and input differ):
//  1. input and screen from the backend; frame number, unscaled and game time advance;
//     finished background loads; the services' frame hooks (FrameHooks.h)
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
#include "engine/physics/Physics3D.h"
#include "engine/physics/PointerEvents.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "engine/time/FrameHooks.h"
#include "engine/time/FrameStats.h"

namespace engine {

namespace Time {
const Clock& clock() {
    return World::current()->clock();
}
void setTimeScale(float s) {
    World::current()->clock().timeScale = std::max(0.0f, s);
}
void setMaximumDeltaTime(float s) {
    World::current()->clock().maximumDeltaTime = s;
}
}  // namespace Time
namespace Input {
const InputState& state() {
    return World::current()->input();
}
}  // namespace Input
namespace Screen {
const ScreenState& state() {
    return World::current()->screen();
}
}  // namespace Screen

void World::frame(Backend& backend) {
    makeCurrent();
    // Timed only when asked for (--frame-stats): each mark charges the time since the last one.
    FrameStats* stats = FrameStats::active();
    using Phase = FrameStats::Phase;
    auto mark = [stats](Phase p) {
        if (stats) stats->phase(p);
    };
    if (stats) stats->beginFrame();
    // 1
    const double step = backend.beginFrame(frame_.input, frame_.screen);
    mark(Phase::Wait);
    frame_.advance(step);
    if (!audio_->hasDevice()) audio_->advance(step);
    progressLoads();
    runServiceFrameHooks();
    mark(Phase::Updates);
    // 2
    while (frame_.takeFixedStep()) {
        runPass(ObjectTable::Pass::FixedUpdate, "FixedUpdate", [](Component& c) { c.fixedUpdate(); });
        physics2D_->step(frame_.clock.fixedDeltaTime);
        physics3D_->step(frame_.clock.fixedDeltaTime);
    }
    mark(Phase::FixedSteps);
    pointerEvents_->dispatch();
    // 3, 4
    runStarts();
    runPass(ObjectTable::Pass::Update, "Update", [](Component& c) { c.update(); });
    // 5
    scheduler_.runScheduledCalls();
    scheduler_.runRoutines(false);
    // 6, 7
    runPass(ObjectTable::Pass::LateUpdate, "LateUpdate", [](Component& c) { c.lateUpdate(); });
    removeDestroyed();
    mark(Phase::Updates);
    // 8, 9 (the draw list built within the drawing is charged to its own step)
    backend.draw(*this);
    mark(Phase::Painting);
    scheduler_.runRoutines(true);
    mark(Phase::Updates);
    backend.endOfFrame(*this);
    mark(Phase::Presenting);
    scheduler_.sweep();
    if (services_.settings) services_.settings->flushIfDirty();
    if (stats) {
        stats->phase(Phase::Updates);
        stats->endFrame();
    }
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
    objects_.eachInOrder(
        ObjectTable::Pass::Start, [](const Component& c) { return !c.started_ && c.enabledCalled_; },
        [](Component& c) {
            c.started_ = true;
            dispatch(c, "Start", [&c] { c.start(); });
        });
}

// The hook is a lambda calling the virtual directly (not a member pointer): the compiler can
// then skip the call for components that keep the empty default, which most do.
template <class Hook>
void World::runPass(ObjectTable::Pass pass, const char* name, Hook hook) {
    objects_.eachInOrder(
        pass, [](const Component& c) { return c.started_ && c.enabledCalled_; },
        [&](Component& c) { dispatch(c, name, [&] { hook(c); }); });
}

}  // namespace engine
