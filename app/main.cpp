// runestack: the falling-block match puzzle. See --help.
#include <cstdio>
#include <string>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/log.h"

int main(int argc, char** argv) {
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
    if (options.headless) return game->runHeadless(options);
    // The window's sessions: the game, and each kept game the player asks to watch from the
    // game-over page, played in the same window, followed by a fresh game.
    return app::WindowRun(std::move(game), options).run();
}
