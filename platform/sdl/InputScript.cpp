/*
 * Reads a text script of timed actions and plays it into the SDL window. parseInputScript turns
 * lines into actions sorted by frame, or into a single error with no actions. InputScriptPlayer
 * then walks that list with one forward cursor: its beginFrame pushes key and mouse events to
 * SDL's queue, requests captures and resets the frame statistics. It relies on the sorted order
 * and on frame numbers that do not go backwards. Quitting is left to the caller, who asks
 * quitAfter.
 */
#include "platform/sdl/InputScript.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/render/Image.h"
#include "engine/time/FrameStats.h"
#include "platform/sdl/SdlBackend.h"
#include "platform/sdl/SdlInput.h"

namespace sdl {

namespace {

using Kind = ScriptAction::Kind;

// A click holds the button this many frames, so the game sees the press and the release apart.
constexpr long long kClickFrames = 2;

// The whole string must be used up: "12x" fails because parsing stops at the x. Empty text, a
// leading plus sign and values too large for T fail as well. `out` may have been changed even when
// the result is false, as "12x" leaves 12 in it.
template <class T>
bool wholeNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

std::string trim(const std::string& s) {
    // The carriage return is in the set so that scripts with Windows line ends read the same.
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::optional<engine::KeyCode> keyNamed(const std::string& name) {
    const auto names = engine::enumNames(engine::KeyCode{});
    // The position in the name list is cast to the key code, so the list has to follow the enum's
    // values. Entry 0 is skipped and cannot be named in a script. Matching is exact, including
    // case.
    for (std::size_t i = 1; i < names.size(); ++i)
        if (name == names[i]) return static_cast<engine::KeyCode>(i);
    return std::nullopt;
}

// One line into actions; the reason when it is not understood.
std::string parseLine(const std::string& text, int line, std::vector<ScriptAction>& out) {
    std::istringstream words(text);
    std::string frameWord, command;
    // A missing word leaves its string empty, which the checks below turn into a message.
    words >> frameWord >> command;
    ScriptAction a;
    a.line = line;
    if (!wholeNumber(frameWord, a.frame) || a.frame < 1)
        return "'" + frameWord + "' is not a frame number (a whole number from 1)";
    if (command.empty()) return "a frame number wants a command after it (key, click, screenshot, measure or quit)";
    std::vector<std::string> rest;
    for (std::string w; words >> w;) rest.push_back(w);
    // Returns a complaint about the first surplus word, or empty text when there are no more than
    // `wanted` words after the command.
    auto extra = [&](std::size_t wanted) {
        return rest.size() > wanted ? "unexpected '" + rest[wanted] + "' after the " + command + " command" : "";
    };

    if (command == "key") {
        if (rest.empty() || (rest[0] != "down" && rest[0] != "up"))
            return "key wants 'down' or 'up'" + (rest.empty() ? std::string() : ", not '" + rest[0] + "'");
        if (rest.size() < 2) return "key " + rest[0] + " wants a key name (such as RightArrow, Space, A)";
        const auto key = keyNamed(rest[1]);
        if (!key) return "unknown key '" + rest[1] + "' (names as the game's: A, Alpha1, Space, LeftArrow, Escape, F1)";
        if (auto e = extra(2); !e.empty()) return e;
        a.kind = rest[0] == "down" ? Kind::KeyDown : Kind::KeyUp;
        a.key = *key;
        out.push_back(a);
        return {};
    }
    if (command == "click") {
        // The count is tested first, so rest[0] and rest[1] are read only when they exist.
        if (rest.size() < 2 || !wholeNumber(rest[0], a.x) || !wholeNumber(rest[1], a.y) || a.x < 0 || a.y < 0)
            return "click wants x and y in pixels from the top left (whole numbers from 0)";
        if (auto e = extra(2); !e.empty()) return e;
        // Checked before the release frame is computed, since overflowing a signed number is
        // undefined behaviour.
        if (a.frame > std::numeric_limits<long long>::max() - kClickFrames) return "the frame number is too large";
        a.kind = Kind::Press;
        out.push_back(a);
        // One line yields two actions from the same `a`: a click at frame 10 gives a press at 10
        // and a release at 12, both with the same position and line number.
        a.kind = Kind::Release;
        a.frame += kClickFrames;
        out.push_back(a);
        return {};
    }
    if (command == "screenshot") {
        // The path is the rest of the line, spaces and all.
        const auto at = text.find("screenshot") + std::strlen("screenshot");
        // Cut from the original text rather than joined from `rest`, which would lose runs of
        // spaces. The frame word has already passed as a number, so the first "screenshot" found
        // is the command, even if the path contains the word again.
        a.path = trim(text.substr(at));
        if (a.path.empty()) return "screenshot wants a file path";
        a.kind = Kind::Screenshot;
        out.push_back(a);
        return {};
    }
    if (command == "quit" || command == "measure") {
        if (auto e = extra(0); !e.empty()) return e;
        a.kind = command == "quit" ? Kind::Quit : Kind::Measure;
        out.push_back(a);
        return {};
    }
    return "unknown command '" + command + "' (key, click, screenshot, measure or quit)";
}

SDL_Event keyEvent(Uint32 type, engine::KeyCode key, Uint32 window) {
    // Zero-filled, so fields not set here, such as the repeat count and the modifiers, are 0.
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlKeyFor(key);
    // Looked up from the key symbol through the current keyboard layout, so that both identify the
    // same key.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
    return e;
}

}  // namespace

ScriptParse parseInputScript(std::istream& in, const std::string& name) {
    ScriptParse r;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::string t = trim(text);
        // A '#' starts a comment only as the first non-blank character; after a quit command it is
        // reported as an unexpected word. Skipped lines still count towards the line number in
        // errors.
        if (t.empty() || t[0] == '#') continue;
        if (std::string why = parseLine(t, line, r.actions); !why.empty()) {
            // Actions from earlier lines are dropped too, so a script with an error is not half
            // played.
            r.actions.clear();
            r.error = name + ":" + std::to_string(line) + ": " + why;
            return r;
        }
    }
    // The player needs ascending frames, and a click's release can land behind later lines: a
    // click at 10 followed by a key at 11 is appended as 10, 12, 11 and sorted to 10, 11, 12.
    // Within a frame the line number decides.
    std::stable_sort(r.actions.begin(), r.actions.end(), [](const ScriptAction& a, const ScriptAction& b) {
        return a.frame != b.frame ? a.frame < b.frame : a.line < b.line;
    });
    return r;
}

ScriptParse loadInputScript(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        ScriptParse r;
        r.error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return r;
    }
    return parseInputScript(in, path);
}

InputScriptPlayer::InputScriptPlayer(std::vector<ScriptAction> actions) : actions_(std::move(actions)) {
    // Keeps the earliest quit when there are several. It reads the member, as the parameter has
    // been moved from by now.
    for (const ScriptAction& a : actions_)
        if (a.kind == Kind::Quit && (!quitFrame_ || a.frame < *quitFrame_)) quitFrame_ = a.frame;
}

void InputScriptPlayer::beginFrame(long long frame, SdlBackend& backend,
                                   const std::function<void(const std::string&)>& report) {
    // Actions of frames that have gone by (a run that started late) are dropped, not bunched up.
    while (next_ < actions_.size() && actions_[next_].frame < frame) ++next_;
    const Uint32 id = backend.windowId();
    SDL_Window* window = SDL_GetWindowFromID(id);
    // The cursor keeps its place between calls, so an action is played once at most.
    for (; next_ < actions_.size() && actions_[next_].frame == frame; ++next_) {
        const ScriptAction& a = actions_[next_];
        SDL_Event e{};
        switch (a.kind) {
            case Kind::KeyDown:
            case Kind::KeyUp:
                e = keyEvent(a.kind == Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP, a.key, id);
                SDL_PushEvent(&e);
                break;
            case Kind::Press:
            case Kind::Release: {
                // The script speaks drawable pixels; SDL's mouse events carry window points.
                int ww = 1, wh = 1, dw = 1, dh = 1;
                if (window) {
                    SDL_GetWindowSize(window, &ww, &wh);
                    if (SDL_Renderer* r = SDL_GetRenderer(window)) SDL_GetRendererOutputSize(r, &dw, &dh);
                }
                // Scales by window size over drawable size: with a window 800 wide and a drawable
                // 1600 wide, x 270 becomes 270 * 800 / 1600 = 135. The product is formed in long
                // long so that a large coordinate cannot overflow int; fractions are cut off.
                const int x = dw > 0 ? static_cast<int>(static_cast<long long>(a.x) * ww / dw) : a.x;
                const int y = dh > 0 ? static_cast<int>(static_cast<long long>(a.y) * wh / dh) : a.y;
                if (a.kind == Kind::Press) {
                    // The pointer is moved to the spot first, so the press arrives with the mouse
                    // already there, as it would from a real hand.
                    SDL_Event m{};
                    m.type = SDL_MOUSEMOTION;
                    m.motion.type = SDL_MOUSEMOTION;
                    m.motion.windowID = id;
                    m.motion.x = x;
                    m.motion.y = y;
                    SDL_PushEvent(&m);
                }
                const Uint32 type = a.kind == Kind::Press ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.type = type;
                e.button.type = type;
                e.button.windowID = id;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = a.kind == Kind::Press ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = x;
                e.button.y = y;
                SDL_PushEvent(&e);
                break;
            }
            case Kind::Screenshot:
                // The path and `report` are captured by value, so the callback does not depend on
                // this call's variables still existing when the picture arrives. A failed write is
                // reported and the script goes on.
                backend.requestWindowCapture([path = a.path, report](const engine::Image& picture) {
                    std::string error;
                    if (picture.empty())
                        report("screenshot " + path + " not written: the frame could not be read");
                    else if (!engine::writePng(picture, path, &error))
                        report("screenshot " + path + " not written: " + error);
                });
                break;
            case Kind::Measure:
                // Without active statistics there is nothing to reset, and the action has no
                // effect.
                if (engine::FrameStats* stats = engine::FrameStats::active()) stats->reset();
                break;
            // Nothing to push: the constructor has already noted the frame, and the other actions
            // of this frame still play.
            case Kind::Quit:
                break;
        }
    }
}

bool InputScriptPlayer::quitAfter(long long frame) const {
    // At or past the quit frame, so a run that skipped that exact frame still ends. A script
    // without quit gives false throughout.
    return quitFrame_ && frame >= *quitFrame_;
}

}  // namespace sdl
