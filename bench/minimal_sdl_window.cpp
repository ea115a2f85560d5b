// The floor for the game's window figures: an SDL2 window of the game's size that only clears
// and presents, paced as the game's window is (vsync with a guard timer, or a 60 Hz timer for
// the software renderer). bench/window_bench.sh builds it with g++ and pkg-config and measures
// it beside the game. With RUNESTACK_REPORT_FIRST_FRAME=1 it reports its first presented frame
// as the game does. With --seconds it ends after that long; with --frame-stats it then prints
// its frame rate, frame times and CPU per frame in the lines the game's --frame-stats prints
// (bench/window_run.sh reads them).
//   minimal_sdl_window [--software-renderer] [--screen WxH] [--seconds S] [--frame-stats]
//   (default 540x960, until the window is closed)
//
// The guard keeps this file out of the benchmark target, which takes every bench/*.cpp and
// brings its own main().
#ifdef RS_MINIMAL_SDL_WINDOW

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Milliseconds since the process started, from the kernel's record (as the game measures it).
double processAgeMilliseconds() {
    std::ifstream file("/proc/self/stat");
    std::string stat;
    if (!std::getline(file, stat)) return -1;
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 1));
    std::string skip;
    for (int field = 3; field < 22; ++field)
        if (!(fields >> skip)) return -1;
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks)) return -1;
    const long hz = sysconf(_SC_CLK_TCK);
    timespec now{};
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1;
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6 - startTicks * 1000.0 / static_cast<double>(hz);
}

double seconds(clockid_t id) {
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Milliseconds at quantile q of `v` (sorted here), nearest rank.
double quantile(std::vector<double>& v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto rank = static_cast<std::size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

}  // namespace

int main(int argc, char** argv) {
    bool software = false, stats = false;
    int width = 540, height = 960;
    double runFor = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software-renderer") == 0) {
            software = true;
        } else if (std::strcmp(argv[i], "--frame-stats") == 0) {
            stats = true;
        } else if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            ++i;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc && std::atof(argv[i + 1]) > 0) {
            runFor = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "minimal_sdl_window: usage: minimal_sdl_window [--software-renderer] [--screen WxH] "
                         "[--seconds S] [--frame-stats]\n");
            return 2;
        }
    }
    const char* report = SDL_getenv("RUNESTACK_REPORT_FIRST_FRAME");
    const bool reporting = report && std::strcmp(report, "1") == 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "minimal_sdl_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::fprintf(stderr, "minimal_sdl_window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    const Uint32 flags = software ? SDL_RENDERER_SOFTWARE : SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        std::fprintf(stderr, "minimal_sdl_window: %s\n", SDL_GetError());
        SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) && !(info.flags & SDL_RENDERER_SOFTWARE);
    const double period = vsync ? 0.9 / 60 : 1.0 / 60;
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    Uint64 deadline = SDL_GetPerformanceCounter();
    const Uint64 start = deadline;
    bool first = true;
    // Frame times (from one frame's start after its wait to the next one's) and work (a frame
    // without its wait), in milliseconds: a minute at 60 Hz is reserved, more grows as it must.
    std::vector<double> intervals, work;
    if (stats) {
        intervals.reserve(3600);
        work.reserve(3600);
    }
    const double cpuStart = seconds(CLOCK_PROCESS_CPUTIME_ID);
    Uint64 lastStart = 0, lastEnd = start;
    long long frames = 0;
    for (bool quit = false; !quit;) {
        const Uint64 frameStart = SDL_GetPerformanceCounter();
        if (stats && lastStart) intervals.push_back(static_cast<double>(frameStart - lastStart) * 1e3 / freq);
        lastStart = frameStart;
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 20, 26, 51, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        lastEnd = SDL_GetPerformanceCounter();
        ++frames;
        if (stats) work.push_back(static_cast<double>(lastEnd - frameStart) * 1e3 / freq);
        if (runFor > 0 && static_cast<double>(lastEnd - start) / freq >= runFor) quit = true;
        if (first && reporting) {
            std::fprintf(stderr, "renderer: %s\nfirst frame %.0f ms\n", info.name, processAgeMilliseconds());
            std::fflush(stderr);
        }
        first = false;
        deadline += static_cast<Uint64>(period * freq);
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < deadline)
            std::this_thread::sleep_for(std::chrono::duration<double>(static_cast<double>(deadline - now) / freq));
        else
            deadline = now;
    }
    if (stats) {
        const double span = static_cast<double>(lastEnd - start) / freq;
        const double cpu = seconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        const double deadlineMs = 1000.0 / 60;
        auto over = [](const std::vector<double>& v, double ms) {
            return static_cast<long long>(std::count_if(v.begin(), v.end(), [ms](double x) { return x > ms; }));
        };
        const long long late = over(intervals, deadlineMs), later = over(intervals, 1.5 * deadlineMs),
                        missed = over(work, deadlineMs);
        std::fprintf(stderr, "frame stats: %lld frames in %.3f s, %.1f frames/s, %lld presented (%.1f/s)\n", frames,
                     span, static_cast<double>(frames) / span, frames, static_cast<double>(frames) / span);
        std::fprintf(stderr,
                     "frame time ms: p50 %.2f p95 %.2f p99 %.2f max %.2f; %lld over %.1f ms, %lld over %.1f ms\n",
                     quantile(intervals, 0.5), quantile(intervals, 0.95), quantile(intervals, 0.99),
                     quantile(intervals, 1), late, deadlineMs, later, 1.5 * deadlineMs);
        std::fprintf(stderr, "work ms: p50 %.2f p95 %.2f p99 %.2f max %.2f; %lld missed %.1f ms\n", quantile(work, 0.5),
                     quantile(work, 0.95), quantile(work, 0.99), quantile(work, 1), missed, deadlineMs);
        std::fprintf(stderr, "process cpu ms per frame (all threads): %.3f\n",
                     cpu * 1e3 / static_cast<double>(std::max(frames, 1LL)));
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

#endif
