/*
 * Sits between the world and a real backend to record frames or feed them back. RecordingBackend
 * lets the inner backend fill the input first, then stores the result; ReplayBackend overwrites
 * the world's input, screen and step from the reader, and the inner backend gets scratch copies.
 * Both watch the test ad network, because an ad closed by the player is not part of the input.
 */
#include "engine/replay/ReplayBackend.h"

#include "engine/services/TestAdNetwork.h"

namespace engine::replay {

namespace {
ads::TestAdNetwork* testNetwork() {
    return dynamic_cast<ads::TestAdNetwork*>(&ads::sdk());
}

// Counts fresh presses; a key that is merely held does not end a playback.
bool anyPress(const InputState& s) {
    for (bool d : s.keyDown)
        if (d) return true;
    for (bool d : s.mouseDown)
        if (d) return true;
    for (const Touch& t : s.touches)
        if (t.phase == TouchPhase::Began) return true;
    return false;
}
}  // namespace

std::pair<bool, bool> overlaysShowing() {
    const ads::TestAdNetwork* net = testNetwork();
    if (!net) return {false, false};
    return {net->interstitialShowing(), net->rewardedShowing()};
}

RecordingBackend::RecordingBackend(Backend& inner, Writer& writer, std::function<FrameEvents()> poll)
    : inner_(inner), writer_(writer), poll_(std::move(poll)) {}

double RecordingBackend::beginFrame(InputState& input, ScreenState& screen) {
    const auto before = overlaysShowing();
    const double raw = inner_.beginFrame(input, screen);
    const auto after = overlaysShowing();
    events_ = poll_ ? poll_() : FrameEvents{};
    // Closed means showing before the inner beginFrame and gone after it.
    events_.interstitialClosed = before.first && !after.first;
    events_.rewardedClosed = before.second && !after.second;
    Frame f;
    f.step = raw;
    f.input = input;
    f.input.aliases.clear();
    f.screen = screen;
    f.events = events_;
    // Returns the writer's rounded step, not the raw one, so the live run advances by what a
    // replay will feed it.
    return writer_.add(f);
}

ReplayBackend::ReplayBackend(Reader reader, Backend* inner) : reader_(std::move(reader)), inner_(inner) {}

double ReplayBackend::beginFrame(InputState& input, ScreenState& screen) {
    // While skipping, the window is still served now and then so it stays responsive.
    if (inner_ && (reader_.position() + 1 >= skipUntil_ || reader_.position() % 240 == 0)) {
        // With skipUntil(1000) this runs at positions 0, 240, 480, 720 and 960, then from 999 on.
        const auto before = overlaysShowing();
        inner_->beginFrame(scratch_, scratchScreen_);
        if (anyPress(scratch_) || overlaysShowing() != before) stopped_ = true;
    }
    std::optional<Frame> f = reader_.next();
    if (!f) {
        events_ = {};
        return 0;
    }
    // The recording holds no aliases, so the caller's own survive the overwrite.
    auto aliases = std::move(input.aliases);
    input = std::move(f->input);
    input.aliases = std::move(aliases);
    screen = f->screen;
    events_ = f->events;
    // The player's own closing of a full-screen ad happened between two frames of the
    // recording, before the frame's ad notifications: it happens at the same point here.
    if (ads::TestAdNetwork* net = testNetwork()) {
        if (events_.rewardedClosed) net->closeRewarded();
        if (events_.interstitialClosed) net->closeInterstitial();
    }
    return f->step;
}

void ReplayBackend::draw(World& w) {
    if (inner_ && !skipping()) inner_->draw(w);
}

void ReplayBackend::endOfFrame(World& w) {
    if (inner_ && !skipping())
        inner_->endOfFrame(w);
    else
        Backend::endOfFrame(w);
}

std::optional<Image> ReplayBackend::captureFrame(World& w) {
    if (inner_ && !skipping()) return inner_->captureFrame(w);
    return Backend::captureFrame(w);
}

}  // namespace engine::replay
