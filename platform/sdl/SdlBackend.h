#pragma once
// The desktop backend: a resizable portrait window with SDL2. It pumps the window's events into
// the engine's input, paces the loop (vsync, or a 60 Hz timer where vsync is not honoured), draws
// the world with SDL's renderer and SDL_ttf, plays the mixer through SDL's audio device and takes
// screenshots of the drawn frame.
#include <cstdint>
#include <functional>
#include <memory>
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
    bool softwareRenderer = false;  // pixel tests compare against SDL's software renderer
    std::string fontPath;           // empty: DejaVu Sans from /usr/share/fonts/truetype/dejavu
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
    // Returns the real time since the last frame, at most 0.25 s (a stall is not a leap).
    double beginFrame(engine::InputState& input, engine::ScreenState& screen) override;
    // Draws the world off screen, where capture() can read it until the next draw.
    void draw(engine::World& w) override;
    // Hands the drawn frame to pending capture requests, then shows it.
    void endOfFrame(engine::World& w) override;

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

    void setFullscreen(bool fullscreen);
    bool fullscreen() const;
    // SDL's id of the window, which window events name.
    std::uint32_t windowId() const;

private:
    struct Impl;
    explicit SdlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Gives the world's application services their desktop forms: links open with SDL's facility
// (the desktop's own handler, never a shell).
void installServices(engine::World& w);

}  // namespace sdl
