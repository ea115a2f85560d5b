// runestack: the falling-block match puzzle. See --help.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/log.h"

int main(int argc, char** argv) {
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
    app::GameApp game;
    std::string error;
    if (!options.headless && !game.openWindow(options, &error)) {
        std::fprintf(stderr, "runestack: %s; run with --headless to play without a window\n", error.c_str());
        return 1;
    }
    if (!game.start(options, &error)) {
        std::fprintf(stderr, "runestack: %s\n", error.c_str());
        return 1;
    }
    return options.headless ? game.runHeadless(options) : game.runWindow(options);
}
