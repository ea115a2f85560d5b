#include "app/CommandLine.h"

#include <charconv>

namespace app {

namespace {
template <class T>
bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string usage() {
    return "Usage: runestack [options]\n"
           "  --headless           run without a window (fixed 60 Hz clock, no sound device)\n"
           "  --frames N           stop after N frames\n"
           "  --autoplay           let a simple bot play\n"
           "  --games N            with --autoplay: play N games, then exit\n"
           "  --seed S             seed the random source (same seed, same game)\n"
           "  --data-dir DIR       keep stored settings and screenshots in DIR\n"
           "  --scenes DIR         read the scene files from DIR\n"
           "  --screen WxH         window (or headless screen) size in pixels, e.g. 540x960\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --software-renderer  draw with SDL's software renderer\n"
           "  --verbose            say which renderer draws the window\n"
           "  --debug-draw         draw debug lines and rays over the game (never in its screenshots)\n"
           "  --showcase           show the scene services and behaviours at work, one labelled cell each\n"
           "  --input-script FILE  window mode: play the keys, clicks, screenshots and quit of FILE\n"
           "                       (lines: 'FRAME key down|up NAME', 'FRAME click X Y',\n"
           "                       'FRAME screenshot PATH', 'FRAME quit'; '#' starts a comment)\n"
           "  --version            print the version and exit\n"
           "  --help               print this help and exit\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--debug-draw") {
            o.debugDraw = true;
        } else if (a == "--software-renderer") {
            o.softwareRenderer = true;
        } else if (a == "--showcase") {
            o.showcase = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            long long n = 0;
            if (!parseNumber(v, n) || n < 0) return r.error = "--frames wants a whole number >= 0, not '" + v + "'", r;
            o.frames = n;
        } else if (a == "--games") {
            if (!value(v)) return r;
            int n = 0;
            if (!parseNumber(v, n) || n < 1) return r.error = "--games wants a whole number >= 1, not '" + v + "'", r;
            o.games = n;
        } else if (a == "--seed") {
            if (!value(v)) return r;
            std::uint32_t n = 0;
            if (!parseNumber(v, n)) return r.error = "--seed wants a whole number from 0 to 4294967295, not '" + v + "'", r;
            o.seed = n;
        } else if (a == "--data-dir") {
            if (!value(v)) return r;
            if (v.empty()) return r.error = "--data-dir wants a directory", r;
            o.dataDir = v;
        } else if (a == "--scenes") {
            if (!value(v)) return r;
            o.sceneDir = v;
        } else if (a == "--screen") {
            if (!value(v)) return r;
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !parseNumber(v.substr(0, x), w) || !parseNumber(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384)
                return r.error = "--screen wants WIDTHxHEIGHT in pixels (64 to 16384), not '" + v + "'", r;
            o.screenWidth = w;
            o.screenHeight = h;
        } else if (a == "--input-script") {
            if (!value(v)) return r;
            if (v.empty()) return r.error = "--input-script wants a file", r;
            o.inputScript = v;
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if (o.inputScript && o.headless) r.error = "--input-script drives the window; it does not go with --headless";
    if (o.showcase && o.autoplay) r.error = "--autoplay plays the game; it does not go with --showcase";
    return r;
}

}  // namespace app
