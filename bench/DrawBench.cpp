// The cost of drawing the game's frames, beside a minimal SDL2 window measured in the same run:
// at 540x960, 1080x1920 and 2160x3840, during a clearing and while a block falls, for the
// window's painter (SDL's software renderer, as on a machine without a GPU) and for the
// engine's software painter (headless captures). Simulation, building the draw list and
// painting are timed apart. Window benchmarks need a display (run under xvfb-run with a screen
// larger than 2160x3840, e.g. bench/draw_bench.sh) and are skipped without one.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <memory>

#include "app/GameApp.h"
#include "engine/log.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/ImageScale.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SoftwarePainter.h"
#include "engine/render/SoftwareRenderer.h"
#include "game/core/BlockManager.h"
#include "game/core/ManagerGame.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlDraw.h"

namespace {

using game::ManagerGame;

constexpr int kSizes[3][2] = {{540, 960}, {1080, 1920}, {2160, 3840}};
// Untimed frames before the timed ones: the painters keep sprites at their drawn size from
// the second frame a size is seen, a cost paid once when a screen first shows.
constexpr int kWarmUp = 3;

bool haveDisplay() {
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// The game at a screen size, playing: a half-full board and a block falling, or a run of three
// clearing on top of it (started again whenever it ends).
struct Playing {
    app::GameApp app;
    headless::HeadlessBackend backend;
    ManagerGame* mg = nullptr;
    bool clearing;

    Playing(int w, int h, bool clearing) : clearing(clearing) {
        engine::Log::setQuiet(true);
        app::Options o;
        o.headless = true;
        o.seed = 1;
        o.dataDir = "/tmp/runestack-bench";
        o.screenWidth = w;
        o.screenHeight = h;
        backend.setScreen(w, h);
        std::string error;
        if (!app.start(o, &error)) throw std::runtime_error(error);
        for (int i = 0; i < 30 && !ManagerGame::main; ++i) frame();
        mg = ManagerGame::main.get();
        if (!mg) throw std::runtime_error("no block controller");
        // The game's page, as the menu's button shows it (a first start would show the how-to-play).
        auto settle = [&] {
            for (int i = 0; i < 600 && (game::CPanel::uiAnimation > 0 || !game::ManagerUI::main); ++i) frame();
        };
        settle();
        if (game::ManagerUI::main) game::ManagerUI::main->ShowPage("Game");
        settle();
        if (!game::ManagerUI::main || game::ManagerUI::main->currentPage != "Game")
            throw std::runtime_error("the game's page could not be shown");
        if (clearing) {
            mg->Activar();
            for (int i = 0; i < 90; ++i) frame();  // the camera has reached the board
            restart();
        } else {
            fill();
            mg->Activar();
            for (int i = 0; i < 90; ++i) frame();
        }
    }
    void frame() { app.world().frame(backend); }

    void place(int r, int c, int v) {
        engine::World& w = app.world();
        engine::Object* b = w.instantiate(*mg->BlockPiece, &mg->BlockPadre->transform());
        b->transform().localPosition = {mg->CalculateXTransform(c), mg->CalculateYTransform(r), 0};
        b->getComponent<game::BlockManager>()->numBlock = v;
        mg->blockTableroValores(r, c) = v;
        mg->blockObjects(r, c) = b;
    }
    void restart() {
        for (engine::Object* b : mg->BlockPadre->transform().childObjects()) app.world().destroy(b);
        for (auto& v : mg->blockTableroValores.cells) v = ManagerGame::vacia;
        for (auto& o : mg->blockObjects.cells) o.reset();
        frame();
        fill();
        if (clearing) {
            place(3, 2, 4);
            place(3, 3, 12);
            place(3, 4, 20);  // one colour group: a run of three on top of the pile
            game::BlockManager::maxBlock = 25;
            mg->estadoBlock = game::estadBlockTipo::encontrando;
            mg->startRoutine("findMatch", mg->findMatch());
            frame();
        } else {
            for (int i = 0; i < 60; ++i) frame();  // the next block is falling
        }
    }
    // Rows 4 to 7 full of blocks in a pattern without runs.
    void fill() {
        for (int r = 4; r < 8; ++r)
            for (int c = 0; c < 8; ++c) place(r, c, (r * 3 + c) % 2 == 0 ? 0 : 1 + (c + r) % 6);
    }
    // One frame of the game's work; starts the scene over (untimed) when the clearing or the fall ended.
    // `timed`: the timer runs, and stops while the scene starts over.
    void step(benchmark::State& state, bool timed = true) {
        const bool over = clearing ? mg->estadoBlock == game::estadBlockTipo::nuevo
                                   : mg->estadoBlock != game::estadBlockTipo::moviendose;
        if (over) {
            if (timed) state.PauseTiming();
            restart();
            if (timed) state.ResumeTiming();
        }
        frame();
    }
};

// CPU seconds of this thread, or of the whole process (the screenshot writer included).
double cpuSeconds(clockid_t clock = CLOCK_THREAD_CPUTIME_ID) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU cost of one frame of a minimal SDL2 window of that size (SDL's software renderer:
// clear and present), measured now, in this run, for the ratios beside it. 0 without a window.
double minimalWindowSeconds(int w, int h) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* win = SDL_CreateWindow("minimal", 0, 0, w, h, 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    double each = 0;
    if (r) {
        constexpr int kFrames = 120;
        const double t0 = cpuSeconds();
        for (int i = 0; i < kFrames; ++i) {
            SDL_PumpEvents();
            SDL_SetRenderDrawColor(r, 20, 26, 51, 255);
            SDL_RenderClear(r);
            SDL_RenderPresent(r);
        }
        each = (cpuSeconds() - t0) / kFrames;
        SDL_DestroyRenderer(r);
    }
    if (win) SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return each;
}

void label(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    state.SetLabel(std::to_string(kSizes[i][0]) + "x" + std::to_string(kSizes[i][1]) +
                   (state.range(1) ? " clearing" : " falling"));
}

// The game's own work in a frame (no drawing: the headless backend draws only for screenshots).
void BM_Simulation(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    Playing g(kSizes[i][0], kSizes[i][1], state.range(1) != 0);
    for (auto _ : state) g.step(state);
    label(state);
}

// The engine's software painter: the whole picture, as a headless capture draws it.
void BM_SoftwarePaint(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    Playing g(kSizes[i][0], kSizes[i][1], state.range(1) != 0);
    for (int k = 0; k < kWarmUp; ++k) engine::renderScene(g.app.world(), kSizes[i][0], kSizes[i][1]);
    double spent = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.step(state, false);
        state.ResumeTiming();
        const double t0 = cpuSeconds();
        benchmark::DoNotOptimize(engine::renderScene(g.app.world(), kSizes[i][0], kSizes[i][1]));
        spent += cpuSeconds() - t0;
    }
    if (haveDisplay())
        if (const double minimal = minimalWindowSeconds(kSizes[i][0], kSizes[i][1]); minimal > 0)
            state.counters["x_minimal_window"] = spent / static_cast<double>(state.iterations()) / minimal;
    label(state);
}

// The window's drawing of a frame (SDL's software renderer): recording, painting the frame
// picture and presenting it; an unchanged frame is neither drawn nor presented, as in the game.
void BM_WindowFrame(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no display");
    const int i = static_cast<int>(state.range(0));
    Playing g(kSizes[i][0], kSizes[i][1], state.range(1) != 0);
    sdl::WindowOptions wo;
    wo.width = kSizes[i][0];
    wo.height = kSizes[i][1];
    wo.vsync = false;
    wo.softwareRenderer = true;
    std::string error;
    auto window = sdl::SdlBackend::create(wo, &error);
    if (!window) return state.SkipWithError(error.c_str());
    for (int k = 0; k < kWarmUp; ++k) {
        g.frame();
        window->draw(g.app.world());
        window->endOfFrame(g.app.world());
    }
    double spent = 0, spentDrawing = 0;
    long long drawnBefore = window->frameCounts().drawn, drawnTimed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.step(state, false);
        state.ResumeTiming();
        const double t0 = cpuSeconds();
        window->draw(g.app.world());
        window->endOfFrame(g.app.world());
        const double t = cpuSeconds() - t0;
        spent += t;
        // A falling block moves in steps: most of its frames are unchanged and cost next to
        // nothing, so the frames that were drawn are timed apart too.
        if (const long long drawn = window->frameCounts().drawn; drawn != drawnBefore) {
            drawnBefore = drawn;
            spentDrawing += t;
            ++drawnTimed;
        }
    }
    const auto counts = window->frameCounts();
    state.counters["drawn_share"] = static_cast<double>(counts.drawn) / static_cast<double>(state.iterations());
    if (drawnTimed > 0) state.counters["drawn_frame_ms"] = spentDrawing / static_cast<double>(drawnTimed) * 1e3;
    window.reset();
    // The frame's CPU time as a multiple of a minimal window's at the same size, both measured here.
    if (const double minimal = minimalWindowSeconds(kSizes[i][0], kSizes[i][1]); minimal > 0)
        state.counters["x_minimal_window"] = spent / static_cast<double>(state.iterations()) / minimal;
    label(state);
}

// The floor: a window of the same size that only clears and presents (SDL's software renderer).
void BM_MinimalWindow(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no display");
    const int i = static_cast<int>(state.range(0));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return state.SkipWithError(SDL_GetError());
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* win = SDL_CreateWindow("minimal", 0, 0, kSizes[i][0], kSizes[i][1], 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) {
        if (win) SDL_DestroyWindow(win);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return state.SkipWithError(SDL_GetError());
    }
    for (auto _ : state) {
        SDL_PumpEvents();
        SDL_SetRenderDrawColor(r, 20, 26, 51, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    state.SetLabel(std::to_string(kSizes[i][0]) + "x" + std::to_string(kSizes[i][1]));
}

// Building the frame's draw list alone.
void BM_BuildDrawList(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    Playing g(kSizes[i][0], kSizes[i][1], state.range(1) != 0);
    engine::DrawList list;
    for (auto _ : state) {
        state.PauseTiming();
        g.step(state, false);
        state.ResumeTiming();
        engine::buildDrawList(g.app.world(), kSizes[i][0], kSizes[i][1], list);
        benchmark::DoNotOptimize(list.commands().data());
    }
    state.counters["commands"] = static_cast<double>(list.commands().size());
    label(state);
}

// The software painter alone, on the frame's list.
void BM_SoftwarePaintList(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    Playing g(kSizes[i][0], kSizes[i][1], state.range(1) != 0);
    engine::DrawList list;
    engine::SoftwarePainter painter;
    engine::Image img(kSizes[i][0], kSizes[i][1], engine::Color::black());
    engine::buildDrawList(g.app.world(), kSizes[i][0], kSizes[i][1], list);
    for (int k = 0; k < kWarmUp; ++k) painter.paint(list, img);
    for (auto _ : state) {
        state.PauseTiming();
        g.step(state, false);
        engine::buildDrawList(g.app.world(), kSizes[i][0], kSizes[i][1], list);
        state.ResumeTiming();
        painter.paint(list, img);
    }
    label(state);
}

// The window's painter alone, drawing the whole frame's list every frame (no skipping of an
// unchanged picture) into a window with SDL's software renderer, and presenting it.
void BM_WindowPaintWhole(benchmark::State& state) {
    if (!haveDisplay()) return state.SkipWithError("no display");
    const int i = static_cast<int>(state.range(0));
    const int w = kSizes[i][0], h = kSizes[i][1];
    Playing g(w, h, state.range(1) != 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return state.SkipWithError(SDL_GetError());
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Window* win = SDL_CreateWindow("paint", 0, 0, w, h, 0);
    SDL_Renderer* r = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) return state.SkipWithError(SDL_GetError());
    {
        sdl::TextRenderer text(r, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                               "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        sdl::Painter painter(r, text);
        painter.setKeptBytesLimit(static_cast<std::size_t>(w) * h * 12);
        engine::DrawList list;
        sdl::DrawList calls;
        engine::buildDrawList(g.app.world(), w, h, list);
        for (int k = 0; k < kWarmUp; ++k) {
            painter.record(list, w, h, calls);
            calls.replay(r);
        }
        for (auto _ : state) {
            state.PauseTiming();
            g.step(state, false);
            engine::buildDrawList(g.app.world(), w, h, list);
            state.ResumeTiming();
            SDL_PumpEvents();
            painter.record(list, w, h, calls);
            calls.replay(r);
            SDL_RenderPresent(r);
        }
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(win);
    TTF_Quit();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    label(state);
}

// A screenshot of the game at 540x960 and 1080x1920 as the game over takes it: the request, the frame it is
// served at, and its PNG file written.
void BM_Screenshot(benchmark::State& state) {
    const int i = static_cast<int>(state.range(0));
    Playing g(kSizes[i][0], kSizes[i][1], false);
    g.app.world().makeCurrent();
    double frameCpu = 0;
    for (auto _ : state) {
        const double t0 = cpuSeconds();
        engine::Screenshot::capture("bench-shot.png");
        g.frame();
        frameCpu += cpuSeconds() - t0;
        engine::Screenshot::waitForWrites();
    }
    // What the frame itself pays (the picture read, the copy handed to the writer); the rest of
    // the time is the writer's encoding and the disk, off the frame's thread.
    state.counters["frame_cpu_ms"] = frameCpu * 1e3 / static_cast<double>(state.iterations());
    state.SetLabel(std::to_string(kSizes[i][0]) + "x" + std::to_string(kSizes[i][1]));
}
BENCHMARK(BM_Screenshot)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

// `runestack --headless --autoplay --games 3`: whole games by the bot at 540x960, with their
// game-over screenshots; the counter is frames per second.
void BM_HeadlessAutoplay(benchmark::State& state) {
    long long frames = 0;
    double processCpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<app::GameApp>();
        app::Options o;
        o.headless = true;
        o.autoplay = true;
        o.games = 3;
        o.seed = 3;
        o.dataDir = "/tmp/runestack-bench-autoplay";
        std::string error;
        if (!a->start(o, &error)) return state.SkipWithError(error.c_str());
        const auto before = a->world().clock().frameCount;
        // The games' lines go nowhere; the report still reaches standard output.
        std::fflush(stdout);
        const int saved = dup(1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(null);
        state.ResumeTiming();
        const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        a->runHeadless(o);
        engine::Screenshot::waitForWrites();
        processCpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        state.PauseTiming();
        std::fflush(stdout);
        dup2(saved, 1);
        close(saved);
        frames += static_cast<long long>(a->world().clock().frameCount - before);
        a.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_second"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // Per second of the whole process's CPU: the screenshot writer's encoding counted too.
    if (processCpu > 0) state.counters["frames_per_process_cpu_second"] = static_cast<double>(frames) / processCpu;
}
BENCHMARK(BM_HeadlessAutoplay)->Unit(benchmark::kMillisecond)->Iterations(3);

// A sprite resampled to a drawn size, as both painters keep it when a size first shows: a
// 128x128 block shrunk and grown (block sizes animate in a clearing), and the 270x480
// background grown to a 540x960 screen. The art: a disc with a soft edge on a clear ground.
void BM_Resample(benchmark::State& state) {
    const int sw = static_cast<int>(state.range(0)), sh = static_cast<int>(state.range(1));
    const int w = static_cast<int>(state.range(2)), h = static_cast<int>(state.range(3));
    engine::Image src(sw, sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            const float dx = (x + 0.5f) / sw - 0.5f, dy = (y + 0.5f) / sh - 0.5f;
            const float edge = std::clamp((0.5f - std::sqrt(dx * dx + dy * dy)) * 40.0f, 0.0f, 1.0f);
            src.setPixel(x, y, engine::Color{0.2f + 0.6f * (x % 7) / 7.0f, 0.5f, 0.9f * y / sh, edge});
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::resampleRegion(src, {0, 0, sw, sh}, w, h, false, false, true));
    state.counters["seconds_per_pixel"] = benchmark::Counter(
        static_cast<double>(w) * h, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetLabel(std::to_string(sw) + "x" + std::to_string(sh) + " to " + std::to_string(w) + "x" +
                   std::to_string(h));
}
BENCHMARK(BM_Resample)
    ->Args({128, 128, 104, 104})
    ->Args({128, 128, 200, 200})
    ->Args({128, 128, 285, 285})
    ->Args({270, 480, 599, 1064})
    ->Unit(benchmark::kMicrosecond);

void sizesAndScenes(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 2; ++c) b->Args({i, c});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MinimalWindow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Simulation)->Apply(sizesAndScenes);
BENCHMARK(BM_SoftwarePaint)->Apply(sizesAndScenes);
BENCHMARK(BM_WindowFrame)->Apply(sizesAndScenes);
BENCHMARK(BM_BuildDrawList)->Apply(sizesAndScenes);
BENCHMARK(BM_SoftwarePaintList)->Apply(sizesAndScenes);
BENCHMARK(BM_WindowPaintWhole)->Apply(sizesAndScenes);

}  // namespace
