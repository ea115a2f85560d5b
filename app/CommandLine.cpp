/*
 * Turns the argument list into an Options value, or into one error text that refusal wraps for
 * printing. parseCommandLine walks the arguments once, splits off an attached value, matches the
 * name against a chain of branches and stops at the first argument it cannot accept. Only when the
 * whole line has been read does it check which options exclude or need each other, so their order
 * on the line does not matter.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <optional>

namespace app {

namespace {
// The whole string must be the number. from_chars skips no leading blanks and takes no plus sign,
// and the end check refuses leftovers: "12" passes, "12x" and "" do not. A number too large for T
// comes back as an error code, so it is refused rather than wrapped.
template <class T>
bool parseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}
}  // namespace

std::string usage() {
    // This text is written by hand and not derived from the branches of parseCommandLine, so a new
    // option or a changed limit has to be entered in both places.
    return "Usage: runestack [options]\n"
           "  --headless           run without a window (fixed 60 Hz clock, no sound device)\n"
           "  --frames N           stop after N frames\n"
           "  --autoplay           let a simple bot play\n"
           "  --games N            with --autoplay: play N games, then exit\n"
           "  --seed S             seed the random source (same seed, same game)\n"
           "  --data-dir DIR       keep stored settings and screenshots in DIR\n"
           "  --scenes DIR         use the scene files (*.json) of DIR in place of the built-in ones\n"
           "  --screen WxH         window (or headless screen) size in pixels, e.g. 540x960\n"
           "  --fullscreen         start in fullscreen (F11 or Alt+Enter toggles)\n"
           "  --software-renderer  draw with SDL's software renderer\n"
           "  --debug-draw         draw debug lines and rays over the game (never in its screenshots)\n"
           "  --showcase           show the scene services and behaviours at work, one labelled cell each\n"
           "  --input-script FILE  window mode: play the keys, clicks, screenshots and quit of FILE\n"
           "                       (lines: 'FRAME key down|up NAME', 'FRAME click X Y',\n"
           "                       'FRAME screenshot PATH', 'FRAME quit'; '#' starts a comment)\n"
           "  --record FILE        write the session (input and steps) to FILE as a replay\n"
           "  --replay FILE        play FILE back in the window (or with --headless); any key\n"
           "                       or tap (also from --input-script) ends it; prints the final score\n"
           "  --fixed-step         window: every frame moves the game on by 1/60 s, however long it\n"
           "                       took, so an input script plays the same on a busy machine\n"
           "  --fast               with --replay, or --fixed-step: frames as fast as the machine\n"
           "                       makes them (no waiting for a real 60 Hz)\n"
           "  --test-ads           window: show the labelled test ads (banner, interstitial) of a\n"
           "                       local test network; without it the desktop shows no ads\n"
           "  --frame-stats        at exit, print to standard error how fast the frames came and\n"
           "                       where their time went (waiting, simulation, draw list, painting,\n"
           "                       presenting); an input script's 'FRAME measure' starts the count anew\n"
           "  --verbose            print every log line (by default only warnings and errors)\n"
           "  --version            print the version and exit\n"
           "  --help               print this help and exit\n"
           "Options that take a value accept it as '--option VALUE' or '--option=VALUE'.\n";
}

std::string refusal(const std::string& error) {
    return "runestack: " + error + "\nTry 'runestack --help' for more information.\n";
}

ParseResult parseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        // "--name=value": the value is attached; options without a value refuse one.
        std::optional<std::string> attached;
        // Only the first '=' splits, so "--data-dir=a=b" gives the name "--data-dir" and the value
        // "a=b". An argument that does not start with "--" is left whole.
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            attached = a.substr(eq + 1);
            a.resize(eq);
        }
        bool tookValue = false;
        // Fetches the value of the current option: the attached one if there is one, else the next
        // argument, which moves i on so that the loop does not read it again as an option. The
        // next argument is taken whatever it looks like: in "--seed --fast" the value is "--fast",
        // which the number check then refuses.
        auto value = [&](std::string& out) {
            tookValue = true;
            if (attached) {
                out = *attached;
                return true;
            }
            if (i + 1 >= args.size()) {
                r.error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a.empty() || a[0] != '-' || a == "-") {
            r.error = "unexpected argument '" + a + "' (runestack takes only options, which start with --)";
            return r;
        }
        // Help and version only set a flag; the rest of the line is still parsed, and a later
        // mistake is still reported.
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
        } else if (a == "--debug-draw") {
            o.debugDraw = true;
        } else if (a == "--software-renderer") {
            o.softwareRenderer = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--test-ads") {
            o.testAds = true;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--showcase") {
            o.showcase = true;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            long long n = 0;
            // The comma expression stores the message and then yields r, so the refusal and the
            // return fit in one statement.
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
            // The unsigned type sets the limits: a minus sign is not accepted for it, and
            // 4294967296 is out of range.
            if (!parseNumber(v, n))
                return r.error = "--seed wants a whole number from 0 to 4294967295, not '" + v + "'", r;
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
            // The first 'x' divides the two sizes: "540x960" gives 540 and 960. In "540x960x2" the
            // second part is "960x2", which parseNumber refuses. The test for a missing 'x' comes
            // first, so the substr calls run only with a real position.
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
        } else if (a == "--record" || a == "--replay") {
            if (!value(v)) return r;
            if (v.empty()) return r.error = a + " wants a file", r;
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--fast") {
            o.fast = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else {
            r.error = "unrecognized option '" + a + "'";
            return r;
        }
        // Catches a flag with a value, such as "--fast=1". The flag has been set by then, but the
        // error tells the caller to refuse the line.
        if (attached && !tookValue) {
            r.error = "option '" + a + "' takes no value";
            return r;
        }
    }
    // These checks do not return early, so when several apply the last one gives the message: a
    // replay with both --autoplay and --record is refused for --record.
    if (o.inputScript && o.headless) r.error = "--input-script drives the window; it does not go with --headless";
    if (o.replay && o.autoplay) r.error = "--replay plays recorded input; it does not go with --autoplay";
    if (o.replay && o.record) r.error = "--record and --replay do not go together";
    if (o.fixedStep && o.headless)
        r.error = "--fixed-step is for the window; --headless always runs a fixed 60 Hz clock";
    if (o.fast && !o.replay && !o.fixedStep) r.error = "--fast goes with --replay FILE or --fixed-step";
    if (o.showcase && o.autoplay) r.error = "--autoplay plays the game; it does not go with --showcase";
    if (o.showcase && o.replay) r.error = "--replay plays a game; it does not go with --showcase";
    return r;
}

}  // namespace app
