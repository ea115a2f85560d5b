#include "platform/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <unistd.h>
#ifdef __linux__
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/FontLookup.h"
#include "engine/render/TextRaster.h"
#include "engine/services/Application.h"
#include "engine/services/LinkSchemes.h"
#include "platform/sdl/DesktopLinks.h"
#include "platform/sdl/SdlAds.h"
#include "platform/sdl/SdlBlit.h"
#include "platform/sdl/SdlDraw.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlText.h"

namespace sdl {

namespace {

constexpr double kMaxStep = 0.25;
constexpr double kTimerHz = 60.0;
constexpr int kSampleRate = 44100;
// The text face (engine::kTextFontFamily): Debian's fonts-dejavu-core has it, and fontconfig
// substitutes where it is missing.

std::string sdlError() {
    const char* e = SDL_GetError();
    return e && *e ? e : "unknown error";
}

// SDL's subsystems are counted: each window takes its own and gives it back, and SDL itself is
// shut down when nothing is left, so no state outlives the last window.
void quitSubsystems(Uint32 flags) {
    SDL_QuitSubSystem(flags);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void audioCallback(void* user, Uint8* stream, int len) {
    auto* audio = static_cast<engine::AudioSystem*>(user);
    audio->mix(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)), kSampleRate);
}

// The OpenGL driver's own name (GL_RENDERER) for a renderer SDL made on OpenGL; empty otherwise.
std::string glRendererString(const std::string& sdlName) {
    if (sdlName.rfind("opengl", 0) != 0) return "";
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get || !SDL_GL_GetCurrentContext()) return "";
    const unsigned char* s = get(kGlRenderer);
    return s ? reinterpret_cast<const char*>(s) : "";
}

bool cpuEmulatedGl(const std::string& gl) {
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (gl.find(name) != std::string::npos) return true;
    return false;
}

// The probe: its program, and the run started when it was named (so that it runs while the game
// makes its assets) until the window collects its answer.
struct Probe {
    std::string executable;
    pid_t child = -1;
    int output = -1;
    Uint64 started = 0;
};

Probe& probe() {
    static Probe p;
    return p;
}

#ifdef __linux__
void startProbe(Probe& p) {
    if (p.executable.empty() || p.child > 0) return;
    // Without a display there is no window to ask for: the window says so itself.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) return;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    // What the driver says on its way (warnings, a missing runtime directory) is not the game's.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env{"RUNESTACK_GL_PROBE=1"};
    for (char** e = environ; e && *e; ++e)
        if (std::string_view(*e).rfind("RUNESTACK_GL_PROBE=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = p.executable;
    char* argv[] = {arg0.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, p.executable.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        engine::Log::write("runestack: the OpenGL probe " + p.executable + " could not start (" +
                           std::strerror(spawned) + ")");
        return;
    }
    p.child = child;
    p.output = out[0];
    p.started = SDL_GetPerformanceCounter();
}

// Ends a run that was not collected (the probe was named anew).
void dropProbe(Probe& p) {
    if (p.child <= 0) return;
    close(p.output);
    kill(p.child, SIGKILL);
    int status = 0;
    waitpid(p.child, &status, 0);
    p.child = -1;
    p.output = -1;
}
#endif

}  // namespace

std::optional<std::string> probeOpenGl(double waitSeconds) {
#ifdef __linux__
    Probe& p = probe();
    startProbe(p);
    if (p.child <= 0) return std::nullopt;
    const pid_t child = p.child;
    const int output = p.output;
    p.child = -1;
    p.output = -1;
    std::string answer;
    const Uint64 freq = SDL_GetPerformanceFrequency(), start = p.started;
    auto secondsLeft = [&] { return waitSeconds - static_cast<double>(SDL_GetPerformanceCounter() - start) / freq; };
    for (;;) {
        const double left = secondsLeft();
        if (left <= 0) break;
        pollfd poller{output, POLLIN, 0};
        if (poll(&poller, 1, static_cast<int>(left * 1000) + 1) <= 0) break;
        char buf[512];
        const ssize_t n = read(output, buf, sizeof buf);
        if (n <= 0) break;
        answer.append(buf, static_cast<std::size_t>(n));
        if (answer.size() > 4096) break;
    }
    close(output);
    int status = 0;
    // Its output is closed: it is ending (its clean-up may take a moment); one that does not end
    // within the time left is ended.
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 && secondsLeft() > 0) SDL_Delay(2);
    if (ended == 0) {
        kill(child, SIGKILL);  // the probe hangs: the window asks OpenGL itself
        waitpid(child, &status, 0);
        engine::Log::write("runestack: the OpenGL probe gave no answer in time");
        return std::nullopt;
    }
    if (const auto nl = answer.find('\n'); nl != std::string::npos) answer.resize(nl);
    if (ended < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || answer.empty()) {
        engine::Log::write("runestack: the OpenGL probe failed");
        return std::nullopt;
    }
    return answer;
#else
    (void)waitSeconds;
    return std::nullopt;
#endif
}

struct SdlBackend::Impl {
    std::string rendererName;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    bool ttf = false;
    std::unique_ptr<TextRenderer> text;
    std::unique_ptr<Painter> drawer;
    engine::DrawList sceneList;   // the frame's draw list, rebuilt every frame
    engine::DrawList debugScene;  // the debug overlay's
    DrawList debugList;
    std::unique_ptr<TestAdLayer> ads;
    bool overlayShown = false;  // a full-screen test ad was up at the last frame's start
    bool presented = false;

    // The frame is drawn into `frame` so that it can be read back at any time after drawing.
    // SDL's software renderer draws into the window's own pixels, which it keeps between
    // frames: there the frame is drawn straight into them (`direct`), with no frame texture (a
    // picture's worth of memory, and a copy of it at every present, less), and what goes over
    // it (the ads, the debug overlay) is drawn again wherever the frame under it was.
    TexturePtr frame;
    int frameWidth = 0, frameHeight = 0;
    bool targets = false;  // the renderer can draw into textures
    bool direct = false;
    bool drawn = false;
    bool overlayLost = false;   // direct: the window shows the frame without its overlay
    bool surfaceStale = false;  // direct: the window's pixels may have been made anew

    // What the frame texture and the window show, to leave an unchanged picture alone: the
    // game's draw list, and the ads' list over it with the window's output size.
    DrawList frameList, nextFrameList;
    DrawList windowList, nextWindowList;
    int windowWidth = 0, windowHeight = 0;
    bool windowStale = true;     // the window's picture must be made again (exposed, resized, reset)
    bool presentedLast = false;  // the previous frame was presented (a vsync present paced it)
    long long framesDrawn = 0, framesPresented = 0;
    std::vector<SDL_Rect> frameAreas;  // where the frame was drawn since the window last showed it

    InputTranslator input;
    std::set<SDL_Keycode> swallowed;  // keys whose release belongs to a window shortcut
    bool quit = false;
    bool focusLost = false;
    bool touchSeen = false;
    engine::ScreenState screen;

    Uint64 lastFrame = 0, base = 0;
    bool started = false;
    double guardPeriod = 1.0 / kTimerHz;
    double refreshPeriod = 1.0 / kTimerHz;  // a frame that was not presented waits this long
    double fixedStep = 0;                   // WindowOptions::fixedStep
    bool paced = true;

    SDL_AudioDeviceID audioDevice = 0;
    engine::AudioSystem* audio = nullptr;
    bool audioInit = false;

    std::vector<std::function<void(const engine::Image&)>> pending;
    std::vector<std::function<void(const engine::Image&)>> windowPending;

    ~Impl() {
        closeAudio();
        // The lists hold textures, which must go before the renderer.
        frameList.reset();
        nextFrameList.reset();
        windowList.reset();
        nextWindowList.reset();
        debugList.reset();
        ads.reset();
        drawer.reset();
        text.reset();
        frame.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (ttf) TTF_Quit();
        quitSubsystems(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    void closeAudio() {
        if (audioDevice) SDL_CloseAudioDevice(audioDevice);  // waits for the callback to finish
        audioDevice = 0;
        if (audio) audio->setHasDevice(false);
        audio = nullptr;
        if (audioInit) quitSubsystems(SDL_INIT_AUDIO);
        audioInit = false;
    }

    Geometry geometry() const {
        Geometry g;
        SDL_GetWindowSize(window, &g.windowWidth, &g.windowHeight);
        SDL_GetRendererOutputSize(renderer, &g.drawableWidth, &g.drawableHeight);
        return g;
    }

    // Sleeps until the frame's deadline so that a loop without a blocking vsync stays near 60 Hz
    // instead of spinning a core; returns the real step since the last frame.
    double pace() {
        const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 now = SDL_GetPerformanceCounter();
        if (!started) {
            started = true;
            lastFrame = now;
            base = now;
            return 1.0 / kTimerHz;
        }
        if (!paced) {
            const double step = std::clamp((now - lastFrame) / freq, 0.0, kMaxStep);
            lastFrame = base = now;
            return step;
        }
        // A frame that was not presented did not wait for the display: the timer keeps the rate.
        const auto period = static_cast<Uint64>((presentedLast ? guardPeriod : refreshPeriod) * freq);
        const Uint64 deadline = base + period;
#ifdef __EMSCRIPTEN__
        // The browser calls each frame at the display's pace; a sleep there is a busy wait.
        while (now < deadline) {
            const double ms = (deadline - now) * 1000.0 / freq;
            if (ms < 1.0) break;
            SDL_Delay(static_cast<Uint32>(ms));
            now = SDL_GetPerformanceCounter();
        }
#else
        // To the deadline itself: SDL_Delay counts whole milliseconds, and a frame let go up to one
        // early (the next one then as much later) made the frame times wander by a millisecond
        // each way around 16.7 ms. The system's sleep wakes within a few tens of microseconds.
        if (now < deadline) {
            std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(deadline - now) / freq));
            now = SDL_GetPerformanceCounter();
        }
#endif
        const double step = std::clamp((now - lastFrame) / freq, 0.0, kMaxStep);
        lastFrame = now;
        // A late frame starts a fresh schedule rather than rushing to catch up.
        base = now > deadline + period ? now : deadline;
        return step;
    }

    void toggleFullscreen() {
        const bool on = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        SDL_SetWindowFullscreen(window, on ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    }

    // Window shortcuts (F11, Alt+Enter) are the window's, not the game's.
    bool shortcut(const SDL_KeyboardEvent& k) {
        if (k.type == SDL_KEYUP) return swallowed.erase(k.keysym.sym) > 0;
        const bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        const bool enter = k.keysym.sym == SDLK_RETURN || k.keysym.sym == SDLK_KP_ENTER;
        if (k.keysym.sym != SDLK_F11 && !(alt && enter)) return false;
        swallowed.insert(k.keysym.sym);
        if (!k.repeat) toggleFullscreen();
        return true;
    }

    // Reads the renderer's current target, w x h pixels, as an opaque picture; empty on failure.
    engine::Image read(int w, int h) {
        if (w <= 0 || h <= 0) return {};
        engine::Image img(w, h);
        if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), img.width * 4) != 0) {
            engine::Log::warn("runestack: the frame could not be read (SDL: " + sdlError() + ")");
            return {};
        }
        for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // the screen is opaque
        return img;
    }

    // Runs capture callbacks; requests they make are for the next frame.
    static void serve(std::vector<std::function<void(const engine::Image&)>>& requests, const engine::Image& picture) {
        auto calls = std::move(requests);
        requests.clear();
        for (auto& done : calls) {
            try {
                done(picture);
            } catch (const std::exception& ex) {
                engine::Log::warn(std::string("runestack: a screenshot request failed: ") + ex.what());
            }
        }
    }

    // The window's own pixels, which SDL's software renderer draws into (direct), or none.
    SDL_Surface* windowPixels() const {
        if (!direct) return nullptr;
        SDL_RenderFlush(renderer);  // the renderer takes up the window's current surface first
        return SDL_GetWindowSurface(window);
    }

    void ensureFrame(int w, int h) {
        if (!targets || direct) return;
        if (frame && frameWidth == w && frameHeight == h) return;
        frame.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h));
        if (frame) {
            SDL_SetTextureBlendMode(frame.get(), SDL_BLENDMODE_NONE);
            frameWidth = w;
            frameHeight = h;
            drawn = false;  // a new texture holds no picture yet
        } else {
            engine::Log::warn("runestack: drawing straight to the window (SDL: " + sdlError() + ")");
            targets = false;
            frameWidth = frameHeight = 0;
        }
    }
};

std::unique_ptr<SdlBackend> SdlBackend::create(const WindowOptions& options, std::string* error) {
    auto fail = [error](std::string why) -> std::unique_ptr<SdlBackend> {
        if (error) *error = std::move(why);
        return nullptr;
    };
#ifdef __linux__
    // No display server named and no driver asked for: say so plainly, before SDL probes them all.
    if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
        return fail("no display available (SDL: neither DISPLAY nor WAYLAND_DISPLAY is set)");
#endif
    std::string regular = options.fontPath, bold;
    if (regular.empty()) {
        // Without a font every label and counter would be missing: that is said in one line,
        // before any window opens.
        std::string why;
        const std::optional<engine::FontFiles> fonts = engine::findFonts(engine::kTextFontFamily, &why);
        if (!fonts) return fail(why + " (install fonts-dejavu-core)");
        regular = fonts->regular;
        bold = fonts->bold;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        const std::string why = sdlError();
        quitSubsystems(0);
        return fail("no display available (SDL: " + why + ")");
    }
    // Without a display SDL falls back to drivers that draw nowhere; those count only when asked
    // for by name (SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
        !(asked && std::string(asked).find(driver) != std::string::npos)) {
        quitSubsystems(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return fail("no display available (SDL: no video device, only the " + driver + " driver)");
    }
    auto impl = std::make_unique<Impl>();
    impl->fixedStep = std::max(0.0, options.fixedStep);
    impl->paced = options.paced;

    int w = std::max(1, options.width), h = std::max(1, options.height);
    // A window taller than the desktop would hide the bottom of the board: shrink it, same shape.
    SDL_Rect usable;
    if (!options.fullscreen && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h) {
        const double k = usable.h * 0.9 / h;
        w = std::max(1, static_cast<int>(w * k));
        h = std::max(1, static_cast<int>(h * k));
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) return fail("no display available (SDL: " + sdlError() + ")");
    SDL_SetWindowMinimumSize(impl->window, 135, 240);
    if (!options.icon.empty()) {
        // The picture the desktop shows for the window (task bar, switcher); SDL keeps a copy.
        std::vector<std::uint8_t> pixels = options.icon.rgba;
        const int iw = options.icon.width, ih = options.icon.height;
        if (SDL_Surface* surface =
                SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), iw, ih, 32, iw * 4, SDL_PIXELFORMAT_RGBA32)) {
            SDL_SetWindowIcon(impl->window, surface);
            SDL_FreeSurface(surface);
        }
    }
    SDL_StopTextInput();  // the game reads keys, never typed text: no input method in between

    // A driver that only emulates OpenGL on the CPU, named by the probe, is never loaded.
    std::string passedOver;
    if (!options.softwareRenderer && !SDL_getenv("RUNESTACK_KEEP_GL")) {
        // As long as loading a driver from a cold disk on a busy machine may take; past it the
        // probe is taken to hang in the driver, and the window asks OpenGL itself.
        const std::optional<std::string> probed = probeOpenGl(20);
        if (probed && cpuEmulatedGl(*probed)) passedOver = *probed;
    }
    const bool software = options.softwareRenderer || !passedOver.empty();
    // SDL would show a software-drawn window through a hidden GL renderer; asked for software,
    // the picture goes to the window with no GL at all.
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 kind = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED;
    const Uint32 vsync = options.vsync && options.paced ? SDL_RENDERER_PRESENTVSYNC : 0;
    for (Uint32 f : {kind | vsync, kind, static_cast<Uint32>(SDL_RENDERER_SOFTWARE)}) {
        impl->renderer = SDL_CreateRenderer(impl->window, -1, f | SDL_RENDERER_TARGETTEXTURE);
        if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, f);
        if (impl->renderer) break;
    }
    if (!impl->renderer) return fail("no renderer for the window (SDL: " + sdlError() + ")");
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(impl->renderer, &info);
    impl->rendererName = info.name ? info.name : "?";
    if (!passedOver.empty() && (info.flags & SDL_RENDERER_SOFTWARE))
        impl->rendererName += " (the only OpenGL is " + passedOver + ", a CPU emulation)";
    // OpenGL that runs on the CPU (Mesa's llvmpipe and kin) costs several times what SDL's own
    // software renderer does for the same picture: use that instead, unless asked otherwise.
    if (!software && !(info.flags & SDL_RENDERER_SOFTWARE)) {
        const std::string gl = glRendererString(impl->rendererName);
        impl->rendererName += gl.empty() ? "" : " (" + gl + ")";
        if (cpuEmulatedGl(gl) && !SDL_getenv("RUNESTACK_KEEP_GL")) {
            SDL_DestroyRenderer(impl->renderer);
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
            if (!impl->renderer) impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
            if (!impl->renderer) return fail("no renderer for the window (SDL: " + sdlError() + ")");
            SDL_GetRendererInfo(impl->renderer, &info);
            impl->rendererName =
                std::string(info.name ? info.name : "software") + " (the only OpenGL is " + gl + ", a CPU emulation)";
        }
    }
    impl->targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    impl->direct = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL's software renderer reports vsync but cannot wait for the display: it keeps the timer.
    if (options.vsync && options.paced && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
        !(info.flags & SDL_RENDERER_SOFTWARE)) {
        // The present waits for the display; the timer is only a guard for a vsync that is
        // reported but not honoured (a virtual display), set a little under the refresh period.
        SDL_DisplayMode mode{};
        const int display = SDL_GetWindowDisplayIndex(impl->window);
        int hz = 60;
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 24 &&
            mode.refresh_rate <= 500)
            hz = mode.refresh_rate;
        impl->guardPeriod = 0.9 / hz;
        impl->refreshPeriod = 1.0 / hz;
    }

    if (TTF_Init() != 0) return fail("no fonts (SDL_ttf: " + std::string(TTF_GetError()) + ")");
    impl->ttf = true;
    impl->text = std::make_unique<TextRenderer>(impl->renderer, regular, bold);
    // Pictures drawn on the CPU (screenshots) set their text in the same files.
    engine::useTextFonts(regular, bold);
    impl->drawer = std::make_unique<Painter>(impl->renderer, *impl->text);
    impl->ads = std::make_unique<TestAdLayer>(impl->renderer, *impl->text);

    const Geometry g = impl->geometry();
    impl->screen.width = g.drawableWidth;
    impl->screen.height = g.drawableHeight;
    return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(impl)));
}

SdlBackend::SdlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlBackend::~SdlBackend() = default;

double SdlBackend::beginFrame(engine::InputState& input, engine::ScreenState& screen) {
    Impl& m = *impl_;
    const double real = m.pace();
    const double step = m.fixedStep > 0 ? m.fixedStep : real;
    const Geometry g = m.geometry();
    m.input.beginFrame(input, step);
    // What the game held when a full-screen ad came up is let go: the ad takes the input now.
    const bool overlay = TestAdLayer::overlayShowing();
    if (overlay && !m.overlayShown) m.input.releaseAll(input);
    m.overlayShown = overlay;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                m.quit = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(m.window)) break;
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) m.quit = true;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_RESIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                        m.windowStale = true;  // the window's contents are gone or the wrong size
                        // A new size gives the software renderer new window pixels; an expose
                        // leaves them as they were.
                        if (e.window.event != SDL_WINDOWEVENT_SHOWN && e.window.event != SDL_WINDOWEVENT_EXPOSED)
                            m.surfaceStale = true;
                        break;
                    default:
                        break;
                }
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    m.focusLost = true;
                    m.input.releaseAll(input);  // the releases would go to another window
                    m.swallowed.clear();
                }
                break;
            case SDL_RENDER_TARGETS_RESET:
            case SDL_RENDER_DEVICE_RESET:
                // Some drivers lose textures with the device; they are made again on demand.
                m.drawer->clearTextures();
                m.frame.reset();
                m.frameWidth = m.frameHeight = 0;
                m.drawn = false;
                m.frameList.reset();
                m.windowList.reset();
                m.windowStale = true;
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (!m.shortcut(e.key) && !m.ads->takes(e, g, m.screen)) m.input.handle(e, input, g);
                break;
            case SDL_FINGERDOWN:
                m.touchSeen = true;
                if (!m.ads->takes(e, g, m.screen)) m.input.handle(e, input, g);
                break;
            default:
                if (!m.ads->takes(e, g, m.screen)) m.input.handle(e, input, g);
                break;
        }
    }
    const Geometry now = m.geometry();
    // A minimised window may report no size; the game keeps the last real one.
    if (now.drawableWidth > 0 && now.drawableHeight > 0) {
        m.screen.width = now.drawableWidth;
        m.screen.height = now.drawableHeight;
    }
    m.screen.safeArea = {0, 0, static_cast<float>(m.screen.width), static_cast<float>(m.screen.height)};
    m.screen.orientation = m.screen.height >= m.screen.width ? engine::ScreenOrientation::Portrait
                                                             : engine::ScreenOrientation::LandscapeLeft;
    float ddpi = 0;
    const int display = SDL_GetWindowDisplayIndex(m.window);
    if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) m.screen.dpi = ddpi;
    screen = m.screen;
    input.mousePresent = true;
    input.touchSupported = m.touchSeen || SDL_GetNumTouchDevices() > 0;
    return step;
}

void SdlBackend::draw(engine::World& w) {
    Impl& m = *impl_;
    const int width = w.screen().width, height = w.screen().height;
    if (width <= 0 || height <= 0) return;
    m.ensureFrame(width, height);
    // Without a texture to draw into, the drawn size is the window's.
    const bool intoWindow = !m.targets || m.direct;
    int tw = width, th = height;
    if (intoWindow) SDL_GetRendererOutputSize(m.renderer, &tw, &th);
    engine::buildDrawList(w, tw, th, m.sceneList);
    // Textures kept at their drawn size: three pictures' worth (with half that the board's large
    // panels fall back to being stretched each frame, which changes the picture).
    m.drawer->setKeptBytesLimit(std::max<std::size_t>(4u << 20, static_cast<std::size_t>(tw) * th * 12));
    m.drawer->record(m.sceneList, tw, th, m.nextFrameList);
    blit::frameEnded();  // of the frame before: what it kept for stretches and did not use goes
    // The frame texture keeps its picture between frames, so an unchanged list needs no drawing
    // and a capture reads the same picture a drawing would make; where only some calls changed
    // (a block moved, a counter ticked) only their areas are drawn again. Other renderers' window
    // buffers are not kept: without a frame texture every frame is drawn whole there. The
    // software renderer's window pixels are kept, unless the window was resized or reset.
    std::optional<std::vector<SDL_Rect>> areas;  // nullopt: all of it
    if ((m.targets || m.direct) && m.drawn && m.frameWidth == tw && m.frameHeight == th &&
        !(m.direct && m.surfaceStale))
        areas = m.nextFrameList.changedAreas(m.frameList, tw, th);
    if (areas && areas->empty()) return;
    std::swap(m.frameList, m.nextFrameList);
    SDL_SetRenderTarget(m.renderer, intoWindow ? nullptr : m.frame.get());
    SDL_Surface* pixels = m.windowPixels();
    if (areas)
        for (const SDL_Rect& r : *areas) m.frameList.replay(m.renderer, &r, pixels);
    else
        m.frameList.replay(m.renderer, nullptr, pixels);
    // Drawn twice before the window showed it: all of it counts as drawn (the areas would overlap).
    if (areas && m.frameAreas.empty())
        m.frameAreas = std::move(*areas);
    else
        m.frameAreas = {{0, 0, tw, th}};
    if (intoWindow) {
        m.frameWidth = tw;
        m.frameHeight = th;
    }
    if (!areas) m.surfaceStale = false;
    m.drawn = true;
    ++m.framesDrawn;
}

namespace {

// Rectangles to draw over, made apart: if any two overlap they become the one rectangle around
// them all, so that nothing translucent is drawn twice over the same pixels.
void keepApart(std::vector<SDL_Rect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            if (SDL_HasIntersection(&rects[i], &rects[j])) {
                SDL_Rect all = rects[0];
                for (const SDL_Rect& r : rects) SDL_UnionRect(&all, &r, &all);
                rects = {all};
                return;
            }
}

}  // namespace

void SdlBackend::endOfFrame(engine::World& w) {
    Impl& m = *impl_;
    // The game's own picture first: without the ads drawn next.
    engine::Backend::endOfFrame(w);
    if (!m.pending.empty()) Impl::serve(m.pending, capture());
    SDL_SetRenderTarget(m.renderer, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m.renderer, &ow, &oh);
    m.nextWindowList.reset();
    m.ads->record(w.screen(), ow, oh, m.nextWindowList);
    // The debug overlay goes over the window only, after the game's picture was read.
    engine::Debug::buildOverlay(w, ow, oh, m.debugScene);
    DrawList debug;
    if (!m.debugScene.empty()) m.drawer->recordOverlay(m.debugScene, ow, oh, debug);
    const bool debugSame = debug == m.debugList;
    // The window shows last frame's picture still: present only what changed it. A pending
    // window capture reads the window's buffer, which only a drawing fills.
    const bool overlaySame = m.nextWindowList == m.windowList && debugSame && !m.overlayLost;
    const bool same = m.frameAreas.empty() && !m.windowStale && m.presented && m.windowPending.empty() &&
                      (m.targets || m.direct) && ow == m.windowWidth && oh == m.windowHeight && overlaySame;
    m.presentedLast = !same;
    if (same) return;
    // Direct: where the overlay is drawn again, over the frame drawn bare there (nullopt: all of
    // the window). The frame was drawn bare where draw() drew it since the last present.
    std::optional<std::vector<SDL_Rect>> redo;
    SDL_Surface* pixels = m.windowPixels();
    if (m.direct) {
        redo = m.frameAreas;
        if (!overlaySame) {
            // The last overlay goes where the new one differs from it: the frame is drawn bare
            // there first (all of it when the two differ in shape or the overlay was lost).
            std::optional<std::vector<SDL_Rect>> changed;
            if (!m.overlayLost && m.frameWidth == ow && m.frameHeight == oh) {
                changed = m.nextWindowList.changedAreas(m.windowList, ow, oh);
                const std::vector<SDL_Rect> lines = debug.changedAreas(m.debugList, ow, oh);
                changed->insert(changed->end(), lines.begin(), lines.end());
                keepApart(*changed);
            }
            if (changed) {
                for (const SDL_Rect& r : *changed) m.frameList.replay(m.renderer, &r, pixels);
                redo->insert(redo->end(), changed->begin(), changed->end());
                keepApart(*redo);
            } else {
                m.frameList.replay(m.renderer, nullptr, pixels);
                redo.reset();
            }
        }
        m.overlayLost = false;
    }
    std::swap(m.windowList, m.nextWindowList);
    m.windowWidth = ow;
    m.windowHeight = oh;
    m.windowStale = false;
    std::swap(m.debugList, debug);
    if (redo) {
        for (const SDL_Rect& r : *redo) {
            m.windowList.replay(m.renderer, &r, pixels);
            m.debugList.replay(m.renderer, &r, pixels);
        }
    } else {
        // The frame texture is opaque and copied unblended over all of the window.
        if (m.targets && m.frame && !m.direct) SDL_RenderCopy(m.renderer, m.frame.get(), nullptr, nullptr);
        m.windowList.replay(m.renderer, nullptr, pixels);
        m.debugList.replay(m.renderer, nullptr, pixels);
    }
    m.frameAreas.clear();
    if (!m.windowPending.empty()) Impl::serve(m.windowPending, m.read(ow, oh));
    SDL_RenderPresent(m.renderer);
    ++m.framesPresented;
    if (!m.targets && !m.direct) m.drawn = false;  // the window's buffer is undefined after the present
    if (!m.presented) {
        m.presented = true;
        const char* report = SDL_getenv("RUNESTACK_REPORT_FIRST_FRAME");
        if (report && std::string(report) == "1") {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(m.renderer, &info);
            std::fprintf(stderr, "renderer: %s\nfirst frame %.0f ms\n", info.name ? info.name : "?",
                         processAgeMilliseconds());
            std::fflush(stderr);
        }
    }
}

std::string SdlBackend::rendererName() const {
    return impl_->rendererName;
}

SdlBackend::FrameCounts SdlBackend::frameCounts() const {
    return {impl_->framesDrawn, impl_->framesPresented};
}

std::optional<engine::Image> SdlBackend::captureFrame(engine::World&) {
    engine::Image picture = capture();
    if (picture.empty()) return std::nullopt;
    return picture;
}

bool SdlBackend::quitRequested() const {
    return impl_->quit;
}

bool SdlBackend::takeFocusLost() {
    return std::exchange(impl_->focusLost, false);
}

void SdlBackend::attachAudio(engine::AudioSystem& audio) {
    Impl& m = *impl_;
    m.closeAudio();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::Log::warn("runestack: no sound device (SDL: " + sdlError() + "); playing silent");
        return;
    }
    m.audioInit = true;
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = audioCallback;
    want.userdata = &audio;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the device wants, the mixer always makes this.
    m.audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m.audioDevice == 0) {
        engine::Log::warn("runestack: no sound device (SDL: " + sdlError() + "); playing silent");
        m.closeAudio();
        return;
    }
    m.audio = &audio;
    audio.setHasDevice(true);
    SDL_PauseAudioDevice(m.audioDevice, 0);
}

void SdlBackend::detachAudio() {
    impl_->closeAudio();
}

engine::Image SdlBackend::capture() {
    Impl& m = *impl_;
    if (!m.drawn || m.frameWidth <= 0 || m.frameHeight <= 0) return {};
    SDL_Texture* previous = SDL_GetRenderTarget(m.renderer);
    SDL_SetRenderTarget(m.renderer, m.targets && !m.direct ? m.frame.get() : nullptr);
    if (m.direct && !m.overlayLost && (!m.windowList.empty() || !m.debugList.empty())) {
        // The window shows the overlay over the frame: the frame is drawn bare to be read, and
        // the overlay drawn again at the next present.
        m.frameList.replay(m.renderer, nullptr, m.windowPixels());
        m.overlayLost = true;
    }
    engine::Image img = m.read(m.frameWidth, m.frameHeight);
    SDL_SetRenderTarget(m.renderer, previous);
    return img;
}

void SdlBackend::requestCapture(std::function<void(const engine::Image&)> done) {
    if (done) impl_->pending.push_back(std::move(done));
}

void SdlBackend::requestWindowCapture(std::function<void(const engine::Image&)> done) {
    if (done) impl_->windowPending.push_back(std::move(done));
}

void SdlBackend::setFullscreen(bool on) {
    SDL_SetWindowFullscreen(impl_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool SdlBackend::fullscreen() const {
    return (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

std::uint32_t SdlBackend::windowId() const {
    return SDL_GetWindowID(impl_->window);
}

void useOpenGlProbe(std::string executable) {
    Probe& p = probe();
#ifdef __linux__
    dropProbe(p);
    p.executable = std::move(executable);
    startProbe(p);
#else
    p.executable = std::move(executable);
#endif
}

void runOpenGlProbeIfAsked() {
    const char* asked = SDL_getenv("RUNESTACK_GL_PROBE");
    if (!asked || std::string(asked) != "1") return;
    int status = 1;
    if (SDL_Init(SDL_INIT_VIDEO) == 0)
        if (SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN))
            if (SDL_GL_CreateContext(window)) {
                const std::string gl = glRendererString("opengl");
                if (!gl.empty() && std::printf("%s\n", gl.c_str()) > 0 && std::fflush(stdout) == 0) status = 0;
            }
    // Nothing of the driver is taken down: the process ends here, and its display connection
    // with it.
    std::_Exit(status);
}

double processAgeMilliseconds() {
#ifdef __linux__
    std::ifstream file("/proc/self/stat");
    std::string stat;
    if (!std::getline(file, stat)) return -1;
    // The command name (field 2) may hold spaces and parentheses: count from its last ')'.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string skip;
    for (int field = 3; field < 22; ++field)
        if (!(fields >> skip)) return -1;
    unsigned long long startTicks = 0;  // field 22: clock ticks after boot
    if (!(fields >> startTicks)) return -1;
    const long hz = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - startTicks * 1000.0 / static_cast<double>(hz);
#else
    return -1;
#endif
}

void installServices(engine::World& w) {
    w.application().urlOpener = [](const std::string& given) {
        const std::string url = desktopFormOfLink(given);
        // Only the schemes of the game's own links, as given and in their desktop form.
        if (!engine::linkAllowed(given) || !engine::linkAllowed(url)) {
            std::string shown = given.substr(0, 200);
            for (char& c : shown)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
            engine::Log::warn("runestack: not a link the game opens (https, http, mailto or a store's), not opened: " +
                              shown);
            return false;
        }
        std::string why;
        if (openOnDesktop(url, &why) != LinkOpened::Opened) {
            engine::Log::warn("runestack: no web browser found (" + why + "); not opened: " + url);
            engine::Application::notify("No web browser found");
            return false;
        }
        return true;
    };
    // The desktop share sheet hands its text to the clipboard.
    w.application().clipboardWriter = [](const std::string& text) {
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            engine::Log::warn("runestack: the clipboard could not be set (SDL: " + sdlError() + ")");
            return false;
        }
        return true;
    };
}

}  // namespace sdl
