#pragma once
// Recording and playback at the backend boundary: the world runs the same frame either way,
// and only what a backend hands it (the step, the input, the screen) is kept or fed back.
#include <functional>
#include <optional>

#include "engine/replay/ReplayFile.h"
#include "engine/scene/World.h"

namespace engine::replay {

// Wraps a backend and writes down what its beginFrame hands the world. Drawing and the end of
// the frame go to the wrapped backend unchanged.
class RecordingBackend : public Backend {
public:
    // `poll` is asked right after the wrapped backend's beginFrame for the frame's platform
    // happenings (focus); ads closed by the player are seen here from the ad network.
    RecordingBackend(Backend& inner, Writer& writer, std::function<FrameEvents()> poll = {});

    double beginFrame(InputState& input, ScreenState& screen) override;
    void draw(World& w) override { inner_.draw(w); }
    void endOfFrame(World& w) override { inner_.endOfFrame(w); }
    std::optional<Image> captureFrame(World& w) override { return inner_.captureFrame(w); }

    // What the last beginFrame saw happen.
    const FrameEvents& events() const { return events_; }

private:
    Backend& inner_;
    Writer& writer_;
    std::function<FrameEvents()> poll_;
    FrameEvents events_;
};

// Hands the world the recorded frames. A wrapped backend (the window) still runs its own
// beginFrame on a scratch input, so it keeps pacing, pumping events and drawing; the viewer's
// own key or tap ends the playback. Without one, frames come as fast as they are asked for.
class ReplayBackend : public Backend {
public:
    ReplayBackend(Reader reader, Backend* inner);

    // Frames before this one run without the wrapped backend: no pacing, no drawing (watching
    // a kept game starts where that game began).
    void skipUntil(unsigned long long frame) { skipUntil_ = frame; }

    double beginFrame(InputState& input, ScreenState& screen) override;
    void draw(World& w) override;
    void endOfFrame(World& w) override;
    std::optional<Image> captureFrame(World& w) override;

    // Every recorded frame has been handed over.
    bool finished() const { return reader_.position() >= reader_.frameCount(); }
    // The viewer ended it (a key, a click or a tap, or the window's own ending of an ad).
    bool stopped() const { return stopped_; }
    const FrameEvents& events() const { return events_; }
    const Header& header() const { return reader_.header(); }
    unsigned long long position() const { return reader_.position(); }
    // The frame handed over last is one that runs unseen (before skipUntil's frame).
    bool skipping() const { return reader_.position() < skipUntil_; }

private:
    Reader reader_;
    Backend* inner_;
    InputState scratch_;
    ScreenState scratchScreen_;
    FrameEvents events_;
    unsigned long long skipUntil_ = 0;
    bool stopped_ = false;
};

// Whether the desktop test ad network shows its full-screen ads ({interstitial, rewarded}).
std::pair<bool, bool> overlaysShowing();

}  // namespace engine::replay
