// runestack: the falling-block match puzzle. See --help.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "app/HeapTrimmer.h"
#include "engine/log.h"
#include "engine/time/FrameStats.h"
#if defined(RS_HAVE_SDL) && __has_include("platform/sdl/SdlBackend.h")
#include "platform/sdl/SdlBackend.h"
#define RS_WINDOW_PROBE 1
#endif

int main(int argc, char** argv) {
#ifdef RS_WINDOW_PROBE
    // This program run again to name the OpenGL driver, before the window chooses its renderer.
    sdl::runOpenGlProbeIfAsked();
#endif
#if defined(__GLIBC__)
    // Large blocks (pictures, resampling scratch) are mapped and unmapped on their own. glibc
    // would otherwise raise this bound after the first such block is freed and serve the later
    // ones from the heap, whose freed middle then stays resident for the life of the process.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto parsed = app::parseCommandLine(args);
    if (!parsed.error.empty()) {
        std::fputs(app::refusal(parsed.error).c_str(), stderr);
        return 2;
    }
    const app::Options& options = parsed.options;
    engine::Log::setVerbose(options.verbose);
    if (options.help) {
        std::fputs(app::usage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("runestack %s\n", RS_VERSION);
        return 0;
    }
#if defined(RS_WINDOW_PROBE) && defined(__linux__)
    // Asked now, the driver's name is in by the time the game has made its pictures and sounds.
    if (!options.headless && !options.softwareRenderer && !std::getenv("RUNESTACK_KEEP_GL"))
        sdl::useOpenGlProbe("/proc/self/exe");
#endif
    auto game = std::make_unique<app::GameApp>();
    std::string error;
    if (!game->loadReplay(options, &error)) {
        std::fprintf(stderr, "runestack: %s\n", error.c_str());
        return 1;
    }
    if (!options.headless && !game->openWindow(options, &error)) {
        std::fprintf(stderr, "runestack: %s; run with --headless to play without a window\n", error.c_str());
        return 1;
    }
    if (!game->start(options, &error)) {
        std::fprintf(stderr, "runestack: %s\n", error.c_str());
        return 1;
    }
    // The counts start with the first frame (or an input script's 'measure') and are printed at
    // the end, after what the game itself prints.
    if (options.frameStats) engine::FrameStats::enable(true);
    auto printStats = [&options] {
        if (!options.frameStats) return;
        std::fflush(stdout);
        std::fputs(engine::FrameStats::active()->report().c_str(), stderr);
    };
    int rc = 0;
    if (options.headless) {
        rc = game->runHeadless(options);
    } else {
        // A player's session runs for hours: what its bursts of work free goes back to the system.
        // Every second: the window lets a picture go about a second after it was last drawn (a
        // page that slid away, the tiles of a first frame), and a trim of a settled heap costs
        // a few hundredths of a millisecond, on this thread of its own.
        const app::HeapTrimmer trimmer(std::chrono::seconds(1));
        // The window's sessions: the game, and each kept game the player asks to watch from the
        // game-over page, played in the same window, followed by a fresh game.
        rc = app::WindowRun(std::move(game), options).run();
    }
    printStats();
    return rc;
}
