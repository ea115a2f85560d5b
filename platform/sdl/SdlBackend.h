#pragma once
// The desktop backend: a resizable portrait window with SDL2. It pumps the window's events into
// the engine's input, paces the loop (vsync, or a 60 Hz timer where vsync is not honoured), draws
// the world with SDL's renderer and SDL_ttf, plays the mixer through SDL's audio device and takes
// screenshots of the drawn frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/Image.h"
#include "engine/scene/World.h"

namespace engine {
class AudioSystem;
}

namespace sdl {

struct WindowOptions {
    int width = 540;  // logical size of the window (points); the game sees drawable pixels
    int height = 960;
    bool fullscreen = false;
    std::string title = "Runestack";
    bool vsync = true;
    // SDL's software renderer: asked for, or chosen when the only OpenGL runs on the CPU (set
    // RUNESTACK_KEEP_GL=1 to keep such an OpenGL).
    bool softwareRenderer = false;
    std::string fontPath;  // empty: DejaVu Sans, found through fontconfig
    engine::Image icon;    // the window's icon for the desktop; empty: SDL's own
    // Above 0: every frame advances the game's clock by this many seconds however long it took,
    // so a scripted run or a recording makes the same frames on a busy machine as on an idle
    // one. 0: the clock follows real time, as a player needs.
    double fixedStep = 0;
    // False: frames follow each other as fast as they are made, with no wait for the frame's
    // turn (useful with a fixed step only; on real time the game would race).
    bool paced = true;
};

class SdlBackend : public engine::Backend {
public:
    // The window, or nullptr and a one-line reason in *error when there is no display or SDL
    // fails. Never throws.
    static std::unique_ptr<SdlBackend> create(const WindowOptions& options, std::string* error);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Waits for the frame's turn, pumps the events into `input` and reports the drawable size.
    // Returns the real time since the last frame, at most 0.25 s (a stall is not a leap), or
    // the fixed step when one was asked for.
    double beginFrame(engine::InputState& input, engine::ScreenState& screen) override;
    // Draws the world off screen, where capture() can read it until the next draw. A frame that
    // would draw exactly what the last one drew is not drawn again: the picture is still there.
    void draw(engine::World& w) override;
    // Serves the world's screenshot requests and the pending capture requests from the drawn
    // frame, then shows it with the desktop test ads over it; when neither the frame, the ads,
    // the window's size nor its contents (an expose) changed, the window keeps what it shows and
    // nothing is presented. With RUNESTACK_REPORT_FIRST_FRAME=1
    // the first frame shown writes the renderer's name and its time since the process started
    // to standard error ("first frame N ms").
    void endOfFrame(engine::World& w) override;
    // The drawn frame (capture()); nullopt before the first draw or when it cannot be read.
    std::optional<engine::Image> captureFrame(engine::World& w) override;

    // The window was closed (or the process asked to end).
    bool quitRequested() const;
    // True once after the window lost focus or was minimised.
    bool takeFocusLost();

    // Plays `audio` through the default device (float stereo, 44100 Hz) and marks it as having a
    // device. Without a device one line goes to the log and the game goes on silent. The audio
    // system must outlive the backend, or be detached first.
    void attachAudio(engine::AudioSystem& audio);
    void detachAudio();

    // The last drawn frame (empty before the first draw).
    engine::Image capture();
    // `done` runs at the next endOfFrame with that frame's picture.
    void requestCapture(std::function<void(const engine::Image&)> done);
    // `done` runs at the next endOfFrame with the window's picture as the player sees it: the
    // frame with the test ads over it (the game's own picture never contains them, as on a
    // phone). An empty image when the window cannot be read.
    void requestWindowCapture(std::function<void(const engine::Image&)> done);

    void setFullscreen(bool fullscreen);
    bool fullscreen() const;
    // SDL's id of the window, which window events name.
    std::uint32_t windowId() const;

    // SDL's renderer in use, with the OpenGL driver's name when it is OpenGL and why it is not
    // when OpenGL was passed over ("software (the only OpenGL is llvmpipe ..., a CPU emulation)").
    std::string rendererName() const;

    // Frames drawn into the frame picture and frames presented to the window since creation.
    struct FrameCounts {
        long long drawn = 0, presented = 0;
    };
    FrameCounts frameCounts() const;

private:
    struct Impl;
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// The OpenGL driver is asked for its name in a child process, `executable` run with
// RUNESTACK_GL_PROBE=1 in its environment (it must answer through runOpenGlProbeIfAsked()), so
// that a driver that only emulates OpenGL on the CPU, which the window passes over for SDL's
// software renderer, never loads into the game itself: such a driver (Mesa's llvmpipe) stays
// mapped once loaded, some 60 MB of it. The probe starts at once and runs while the program goes
// on; the window collects its answer. Without a probe, or when it gives no answer, the window
// asks OpenGL itself as before. Empty: no probe (a run not collected is ended).
void useOpenGlProbe(std::string executable);
// The first line of the probe's answer (a run is started if none is under way); nullopt without
// a probe, or when it cannot start, fails, answers nothing or has not answered `waitSeconds`
// after it started (it is then ended).
std::optional<std::string> probeOpenGl(double waitSeconds);
// With RUNESTACK_GL_PROBE=1 set: writes the OpenGL driver's name (GL_RENDERER) of a hidden
// window to standard output and ends the process at once (status 0, or 1 without OpenGL).
// Returns without it: the program goes on.
void runOpenGlProbeIfAsked();

// Milliseconds since this process started, from the kernel's record of the start (so the
// loader's work counts), to a clock tick (10 ms on most systems); negative when unknown.
double processAgeMilliseconds();

// Gives the world's application services their desktop forms: links open with the desktop's own
// handler (DesktopLinks.h: a store app's link as the store's web page, never through a shell,
// a failure reported and shown as a notice); a shared text goes to the clipboard.
void installServices(engine::World& w);

}  // namespace sdl
