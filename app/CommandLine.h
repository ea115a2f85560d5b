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
    std::optional<long long> frames;  // stop after this many frames
    std::optional<std::uint32_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> sceneDir;
    int screenWidth = 540;
    int screenHeight = 960;
    bool autoplay = false;
    int games = 1;
    bool softwareRenderer = false;
    bool fullscreen = false;
    bool debugDraw = false;                  // draw debug lines and rays in an overlay
    bool showcase = false;                   // the showcase scene instead of the game
    std::optional<std::string> inputScript;  // window mode: timed input and screenshots from a file
    std::optional<std::string> record;       // write the session's replay to this file
    std::optional<std::string> replay;       // play this replay file instead of live input
    bool fixedStep = false;                  // window mode: every frame is 1/60 s of game time
    bool fast = false;                       // with --replay or --fixed-step: no pacing
    bool verbose = false;                    // every log line on standard error, not only warnings
    bool testAds = false;                    // window mode: the labelled local test ad network
    bool frameStats = false;                 // at exit, where the frames' time went (standard error)
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the line was understood
};

// Options are "--name", "--name value" or "--name=value".
ParseResult parseCommandLine(const std::vector<std::string>& args);
std::string usage();
// What a refused command line prints: the reason and where to find help, GNU style.
std::string refusal(const std::string& error);

}  // namespace app
