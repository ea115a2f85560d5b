#pragma once
// Scripted input for end-to-end runs of the real window: a text file of timed actions that go in
// through SDL's own event queue, so they take the path a player's input takes.
//
//   # comment
//   120 key down RightArrow      key names are the engine's (A, Alpha1, Space, Escape, ...)
//   121 key up RightArrow
//   200 click 270 480            press at frame 200, release at 202; drawable pixels, origin top left
//   300 screenshot /tmp/menu.png the window's picture of frame 300, as PNG
//   120 measure                  --frame-stats count from frame 120 (leaving out the start-up)
//   900 quit                     ends the run after frame 900
//
// Frames count the window's frames from 1; the actions of a frame are pushed at its start, in
// the order of the file. On real time a frame's moment in the game depends on how fast the
// machine draws; with a fixed step (--fixed-step) frame N is always N/60 s into the game, so
// a script keyed to frames does the same on a busy machine as on an idle one.
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/Input.h"

namespace sdl {

class SdlBackend;

struct ScriptAction {
    enum class Kind { KeyDown, KeyUp, Press, Release, Screenshot, Measure, Quit };
    long long frame = 0;
    Kind kind = Kind::Quit;
    engine::KeyCode key = engine::KeyCode::None;
    int x = 0, y = 0;  // Press, Release
    std::string path;  // Screenshot
    int line = 0;      // where the action came from
};

struct ScriptParse {
    std::vector<ScriptAction> actions;  // by frame, file order within a frame
    std::string error;                  // "NAME:LINE: reason"; empty when the script was understood
};

// Reads a script; `name` is what error messages call it (the file's path).
ScriptParse parseInputScript(std::istream& in, const std::string& name);
// Reads the script file; an unreadable file is an error naming it.
ScriptParse loadInputScript(const std::string& path);

// Plays a script into a window, one frame at a time.
class InputScriptPlayer {
public:
    explicit InputScriptPlayer(std::vector<ScriptAction> actions);

    // At the start of frame `frame`, before the window reads its events: pushes this frame's
    // input events and asks for this frame's screenshots. A screenshot that cannot be written
    // reports one line through `report`.
    void beginFrame(long long frame, SdlBackend& backend, const std::function<void(const std::string&)>& report);
    // The script asked to end after this frame.
    bool quitAfter(long long frame) const;

private:
    std::vector<ScriptAction> actions_;
    std::size_t next_ = 0;
    std::optional<long long> quitFrame_;
};

}  // namespace sdl
