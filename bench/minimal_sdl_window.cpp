// The floor for the game's window figures: an SDL2 window of the game's size that only clears
// and presents, paced as the game's window is (vsync with a guard timer, or a 60 Hz timer for
// the software renderer). bench/window_bench.sh builds it with g++ and pkg-config and measures
// it beside the game. With RUNESTACK_REPORT_FIRST_FRAME=1 it reports its first presented frame
// as the game does.
//   minimal_sdl_window [--software-renderer] [--screen WxH]   (default 540x960)
//
// The guard keeps this file out of the benchmark target, which takes every bench/*.cpp and
// brings its own main().
#ifdef RS_MINIMAL_SDL_WINDOW

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace

int main(int argc, char** argv) {
    bool software = false;
    int width = 540, height = 960;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--software-renderer") == 0) {
            software = true;
        } else if (std::strcmp(argv[i], "--screen") == 0 && i + 1 < argc &&
                   std::sscanf(argv[i + 1], "%dx%d", &width, &height) == 2 && width > 0 && height > 0) {
            ++i;
        } else {
            std::fprintf(stderr,
                         "minimal_sdl_window: usage: minimal_sdl_window [--software-renderer] [--screen WxH]\n");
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
    bool first = true;
    for (bool quit = false; !quit;) {
        for (SDL_Event e; SDL_PollEvent(&e);)
            if (e.type == SDL_QUIT) quit = true;
        SDL_SetRenderDrawColor(renderer, 20, 26, 51, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        if (first && reporting) {
            std::fprintf(stderr, "renderer: %s\nfirst frame %.0f ms\n", info.name, processAgeMilliseconds());
            std::fflush(stderr);
        }
        first = false;
        deadline += static_cast<Uint64>(period * freq);
        const Uint64 now = SDL_GetPerformanceCounter();
        if (now < deadline)
            SDL_Delay(static_cast<Uint32>((deadline - now) * 1000.0 / freq));
        else
            deadline = now;
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

#endif
