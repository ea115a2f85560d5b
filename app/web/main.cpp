// runestack as a web page: the same game as the desktop window, in the page's canvas. The
// browser calls the program once a frame (requestAnimationFrame), so the window's sessions (the
// game, a kept game watched from the game-over page, the fresh game after it) run a frame at a
// time. The command line comes from the page's address (shell.html): "?seed=7"
// is "--seed=7".
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/log.h"
#include "engine/render/UI.h"
#include "engine/scene/Object.h"
#include "platform/web/WebPage.h"

namespace {

// Where the page keeps its stored files: IndexedDB, mounted at /persistent (persist.js).
constexpr const char* kDataDir = "/persistent/runestack";

struct Page {
    app::Options options;
    std::unique_ptr<app::WindowRun> run;
    std::unique_ptr<web::StoredFiles> stored;
    long long frames = 0;
};
Page* page = nullptr;

// Says on the page why the game is not running (and on the console).
void stopWith(const std::string& text) {
    std::fprintf(stderr, "runestack: %s\n", text.c_str());
    EM_ASM(
        {
            if (Module.rsStopped) Module.rsStopped(UTF8ToString($0));
        },
        text.c_str());
}

// The app of the session that runs now, if any.
app::GameApp* current() {
    return page && page->run ? page->run->current() : nullptr;
}

void frame() {
    const double start = emscripten_get_now();
    const bool goes = page->run->frame();
    page->stored->flushIfChanged();
    ++page->frames;
    // The page's figures, read by the web test: frames run, and this frame's own time.
    EM_ASM(
        {
            Module.rsFrames = $0;
            if ($0 == 1) Module.rsFirstFrame = performance.now();
            var t = Module.rsFrameMs || (Module.rsFrameMs = []);
            t.push($1);
            if (t.length > 2000) t.shift();
        },
        static_cast<double>(page->frames), emscripten_get_now() - start);
    if (goes) return;
    page->run->end();
    page->stored->flushIfChanged();
    emscripten_cancel_main_loop();
    // A page has nowhere to quit to.
    stopWith("the game has ended; reload the page to play again");
}

// The tab was hidden (another tab, another app, the phone's screen off): mid-game this is the
// pause page, as when a phone game goes to the background; what changed is written back now,
// since a hidden tab may be closed without another frame. A kept game being watched just waits
// (the browser runs no frames for a hidden tab); its own recorded pauses are its own.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    app::GameApp* game = current();
    if (e->hidden && game && !game->replaying()) {
        game->onFocusLost();
        game->settings().save();
        page->stored->flushIfChanged();
    }
    return EM_FALSE;
}

}  // namespace

// For the web test: the screen rectangle of the UI object at `path` ("Canvas/SafeArea/..."),
// in canvas pixels from the top left, as "x y width height"; empty when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* rs_web_rect(const char* path) {
    static std::string out;
    out.clear();
    app::GameApp* game = current();
    if (!game) return out.c_str();
    const engine::Object* o = game->world().find(path);
    const auto* rt = o ? o->getComponent<engine::RectTransform>() : nullptr;
    if (!rt) return out.c_str();
    const engine::Rect r = rt->screenRect();
    const float top = static_cast<float>(game->world().screen().height) - (r.y + r.height);
    out = std::to_string(r.x) + " " + std::to_string(top) + " " + std::to_string(r.width) + " " +
          std::to_string(r.height);
    return out.c_str();
}

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        stopWith("the page's address asks for something the game does not know: " + parsed.error);
        return 2;
    }
    static Page thePage;
    page = &thePage;
    page->options = parsed.options;
    app::Options& options = page->options;
    engine::Log::setVerbose(options.verbose);
    if (!options.dataDir) options.dataDir = kDataDir;
    // The window is the canvas, sized by the page (shell.html) to fill the viewport.
    double cssWidth = 0, cssHeight = 0;
    if (emscripten_get_element_css_size("#canvas", &cssWidth, &cssHeight) == EMSCRIPTEN_RESULT_SUCCESS &&
        cssWidth >= 1 && cssHeight >= 1) {
        options.screenWidth = static_cast<int>(cssWidth);
        options.screenHeight = static_cast<int>(cssHeight);
    }
    auto game = std::make_unique<app::GameApp>();
    std::string error;
    if (!game->openWindow(options, &error) || !game->start(options, &error)) {
        stopWith(error);
        return 1;
    }
    const std::filesystem::path data = game->dirs().data;
    // Each game of the player's opens links and shares in the page's ways.
    page->run = std::make_unique<app::WindowRun>(std::move(game), options,
                                                 [](app::GameApp& g) { web::installPageServices(g.world()); });
    int rc = 0;
    if (!page->run->begin(&rc)) {
        stopWith("the game could not start");
        return rc;
    }
    page->stored = std::make_unique<web::StoredFiles>(data);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
    // Every display frame, as the browser paints; the window paces nothing itself here.
    emscripten_set_main_loop(frame, 0, 0);
    return 0;
}
