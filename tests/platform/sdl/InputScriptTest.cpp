// The input script's reader: no display needed.
#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"
#include "platform/sdl/InputScript.h"

using engine::KeyCode;
using sdl::ScriptAction;
using Kind = sdl::ScriptAction::Kind;

namespace {

// Parses from memory; "run.txt" is only the name that error messages carry, and no such file is
// opened.
sdl::ScriptParse parse(const std::string& text) {
    std::istringstream in(text);
    return sdl::parseInputScript(in, "run.txt");
}

}  // namespace

TEST(InputScript, ReadsTheActionsInFrameOrderWithClicksReleasedTwoFramesLater) {
    const auto r = parse(
        "# menu first\n"
        "\n"
        "120 key down RightArrow\n"
        "121 key up RightArrow\r\n"
        "  200   click 270 480  \n"
        "300 screenshot /tmp/with space/menu.png\n"
        "   # an indented comment\n"
        "50 key down Escape\n"
        "202 key down Alpha1\n"
        "150 measure\n"
        "900 quit\n");
    ASSERT_EQ(r.error, "");
    struct Want {
        long long frame;
        Kind kind;
        KeyCode key;
        int x, y;
        std::string path;
        int line;
    };
    const Want want[] = {
        {50, Kind::KeyDown, KeyCode::Escape, 0, 0, "", 8},
        {120, Kind::KeyDown, KeyCode::RightArrow, 0, 0, "", 3},
        {121, Kind::KeyUp, KeyCode::RightArrow, 0, 0, "", 4},
        {150, Kind::Measure, KeyCode::None, 0, 0, "", 10},
        {200, Kind::Press, KeyCode::None, 270, 480, "", 5},
        {202, Kind::Release, KeyCode::None, 270, 480, "", 5},  // before line 9's key: file order
        {202, Kind::KeyDown, KeyCode::Alpha1, 0, 0, "", 9},
        {300, Kind::Screenshot, KeyCode::None, 0, 0, "/tmp/with space/menu.png", 6},
        {900, Kind::Quit, KeyCode::None, 0, 0, "", 11},
    };
    // Stops here on a wrong count, so the loop never reads past the end of the actions.
    ASSERT_EQ(r.actions.size(), std::size(want));
    for (std::size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const ScriptAction& a = r.actions[i];
        EXPECT_EQ(a.frame, want[i].frame);
        EXPECT_EQ(a.kind, want[i].kind);
        EXPECT_EQ(a.key, want[i].key);
        EXPECT_EQ(a.x, want[i].x);
        EXPECT_EQ(a.y, want[i].y);
        EXPECT_EQ(a.path, want[i].path);
        EXPECT_EQ(a.line, want[i].line);
    }
}

TEST(InputScript, RefusesABadLineNamingTheFileAndTheLine) {
    struct Case {
        const char* line;
        const char* reason;
    };
    // Each reason is the start of the expected message. Frames begin at 1, so 0 is refused like
    // -5, and a number of twenty nines is refused rather than wrapped round. Key names must match
    // in case: "rightarrow" is unknown although "RightArrow" is a key. A screenshot path takes the
    // rest of the line, so a rest of blanks counts as no path.
    const Case cases[] = {
        {"x key down A", "'x' is not a frame number (a whole number from 1)"},
        {"0 quit", "'0' is not a frame number"},
        {"-5 quit", "'-5' is not a frame number"},
        {"1.5 quit", "'1.5' is not a frame number"},
        {"99999999999999999999 quit", "'99999999999999999999' is not a frame number"},
        {"12", "a frame number wants a command after it"},
        {"12 jump", "unknown command 'jump' (key, click, screenshot, measure or quit)"},
        {"12 key", "key wants 'down' or 'up'"},
        {"12 key press A", "key wants 'down' or 'up', not 'press'"},
        {"12 key down", "key down wants a key name"},
        {"12 key up Fly", "unknown key 'Fly'"},
        {"12 key down rightarrow", "unknown key 'rightarrow'"},
        {"12 key down A B", "unexpected 'B' after the key command"},
        {"12 click 10", "click wants x and y in pixels from the top left"},
        {"12 click 10 -1", "click wants x and y"},
        {"12 click a b", "click wants x and y"},
        {"12 click 1 2 3", "unexpected '3' after the click command"},
        {"12 screenshot   ", "screenshot wants a file path"},
        {"12 quit now", "unexpected 'now' after the quit command"},
        {"12 measure 5", "unexpected '5' after the measure command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto r = parse(std::string("5 key down A\n") + c.line + "\n9 quit\n");
        // A search from position 0 backwards can match only at the start, so the message may go on
        // after the reason.
        EXPECT_EQ(r.error.rfind(std::string("run.txt:2: ") + c.reason, 0), 0u) << r.error;
        EXPECT_TRUE(r.actions.empty());
    }
}

TEST(InputScript, AFileThatCannotBeReadIsAnErrorNamingIt) {
    const auto r = sdl::loadInputScript("/nonexistent/runestack/script.txt");
    // The message names the full path as given and ends with the system's own reason.
    EXPECT_EQ(r.error, "/nonexistent/runestack/script.txt: cannot be read (No such file or directory)");
    EXPECT_TRUE(r.actions.empty());
}

TEST(InputScript, TheOptionNamesAFileAndGoesWithTheWindowOnly) {
    const auto ok = app::parseCommandLine({"--input-script", "run.txt", "--software-renderer"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.inputScript, "run.txt");
    // A missing value and an empty one are told apart, each with its own message.
    EXPECT_EQ(app::parseCommandLine({"--input-script"}).error, "--input-script needs a value");
    EXPECT_EQ(app::parseCommandLine({"--input-script", ""}).error, "--input-script wants a file");
    EXPECT_EQ(app::parseCommandLine({"--headless", "--input-script", "run.txt"}).error,
              "--input-script drives the window; it does not go with --headless");
}
