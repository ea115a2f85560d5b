#pragma once
// The command line, parsed in one place.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    std::optional<long long> frames;       // stop after this many frames
    std::optional<std::uint32_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> sceneDir;
    int screenWidth = 540;
    int screenHeight = 960;
    bool autoplay = false;
    int games = 1;
    bool softwareRenderer = false;
    bool fullscreen = false;
    bool verbose = false;    // say which renderer draws, and how
    bool debugDraw = false;  // draw debug lines and rays in an overlay
    bool showcase = false;  // the showcase scene instead of the game
    std::optional<std::string> inputScript;  // window mode: timed input and screenshots from a file
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the line was understood
};

ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();

}  // namespace app
