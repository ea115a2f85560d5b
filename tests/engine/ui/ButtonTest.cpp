/*
 * Loads a one-button scene from text, plays mouse and touch input into it and checks which
 * operations the clicks call on another object. Stage builds the world and runs its frames on the
 * headless backend, and Receiver notes each operation that ran. Input given to the backend reaches
 * the button when a frame is run, so presses and releases are followed by run(). Faulty call lists
 * go through refusal(), which hands back the text of the load error. The Operations tests leave
 * the pointer out and use callOperation() or click() directly.
 */
#include <gtest/gtest.h>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/render/UI.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "platform/headless/HeadlessBackend.h"

using namespace engine;

namespace {

enum class Tint { Red, Green, Blue };
// Chosen by the type of its argument, whose value is not used. The names must stand in the order
// of the enumerators, because Paint uses the enumerator's value as the index.
std::span<const char* const> enumNames(Tint) {
    static constexpr const char* n[] = {"Red", "Green", "Blue"};
    return n;
}

// Records every operation it runs, one line each.
class Receiver : public Behaviour<Receiver> {
public:
    // The name by which scene text refers to this component, and the one that log lines and load
    // errors show.
    static constexpr const char* kTypeName = "ButtonTestReceiver";
    std::vector<std::string> got;

    void Ping() { got.push_back("Ping"); }
    void Say(const std::string& s) { got.push_back("Say " + s); }
    void Count(int n) { got.push_back("Count " + std::to_string(n)); }
    void Scale(float f) { got.push_back("Scale " + std::to_string(f)); }
    void Toggle(bool b) { got.push_back(std::string("Toggle ") + (b ? "true" : "false")); }
    void Paint(Tint t) { got.push_back("Paint " + std::string(enumNames(t)[static_cast<int>(t)])); }
    // The exception's text becomes the end of the log line that the failing-call test looks for.
    void Fail() { throw ConfigError("no such page"); }

    // Hands each operation's name and member function to the visitor. The order matters to the
    // tests: the error for an unknown operation lists the names as they are given here.
    template <class V>
    void operations(V& v) {
        v("Ping", &Receiver::Ping);
        v("Say", &Receiver::Say);
        v("Count", &Receiver::Count);
        v("Scale", &Receiver::Scale);
        v("Toggle", &Receiver::Toggle);
        v("Paint", &Receiver::Paint);
        v("Fail", &Receiver::Fail);
    }
};

// A 100 x 100 screen, a canvas at one reference pixel per screen pixel, and a button covering
// x 30..70, y 40..60 whose calls go to the receiver on "Target".
const char* kScene = R"({
  "objects": [
    { "name": "Target", "components": [ { "type": "ButtonTestReceiver" } ] },
    { "name": "Canvas",
      "components": [ { "type": "Canvas", "referenceResolution": [100, 100] }, { "type": "RectTransform" } ],
      "children": [
        { "name": "Play",
          "components": [
            { "type": "RectTransform", "sizeDelta": [40, 20] },
            { "type": "Button", "onClick": ONCLICK } ] } ] } ]
})";

// Puts the call list in place of the bare word ONCLICK, in a copy of the scene. The search is
// case-sensitive and so passes over the key "onClick". The list goes in without quotes and must
// itself be valid scene text, such as the array that call() builds.
std::string sceneWith(const std::string& onClick) {
    std::string s = kScene;
    s.replace(s.find("ONCLICK"), 7, onClick);
    return s;
}

// The initialiser of the static runs at the first call only, so every helper can call this without
// registering the types twice.
void registerOnce() {
    static const bool done = [] {
        registerBuiltinComponents();
        ComponentRegistry::add<Receiver>();
        return true;
    }();
    (void)done;
}

// A world with the button scene, stepped on the headless backend.
struct Stage {
    World world;
    headless::HeadlessBackend backend;

    // The types have to be registered before the scene text names them. One frame is run at the
    // end, so a test begins with a stage that has already been stepped.
    explicit Stage(const std::string& onClick) {
        registerOnce();
        backend.setScreen(100, 100);
        world.buildScene("S", [&](World& w, int id) { loadSceneText(w, sceneWith(onClick), "buttons.json", id); });
        backend.run(world, 1);
    }
    Receiver& receiver() { return *world.find("Target")->getComponent<Receiver>(); }
    Button& button() { return *world.find("Canvas/Play")->getComponent<Button>(); }
    // Gives the press and the release a frame each, so the button sees the pointer held down
    // before it sees it let go. Two different points make a drag.
    void tap(Vec2 down, Vec2 up) {
        backend.mouseDown(down);
        backend.run(world, 1);
        backend.mouseUp(up);
        backend.run(world, 1);
    }
};

// Loads the scene into a world of its own and returns the error text, or "accepted" if there was
// none. If either root object is still there after the error it returns "half loaded", so
// comparing the message also checks that a refused scene leaves neither behind.
std::string refusal(const std::string& onClick) {
    registerOnce();
    World w;
    try {
        w.buildScene("S", [&](World& world, int id) { loadSceneText(world, sceneWith(onClick), "buttons.json", id); });
    } catch (const SceneFileError& e) {
        if (w.find("Target") || w.find("Canvas")) return "half loaded";
        return e.what();
    }
    return "accepted";
}

// Builds a list with one call to the receiver. The argument is pasted in as it stands, so a text
// must bring its own quotes: "3" gives the number 3, while R"("Blue")" gives the text Blue. A null
// argument leaves the field out, which differs from giving an empty one.
std::string call(const char* operation, const char* argument = nullptr) {
    std::string s =
        std::string(R"([ { "target": "Target", "component": "ButtonTestReceiver", "operation": ")") + operation + "\"";
    if (argument) s += std::string(R"(, "argument": )") + argument;
    return s + " } ]";
}

}  // namespace

TEST(Button, AClickCallsTheOperationWithEachKindOfArgument) {
    struct Case {
        const char* operation;
        const char* argument;
        const char* expected;
    } cases[] = {
        {"Ping", nullptr, "Ping"},
        {"Say", R"("GameOver")", "Say GameOver"},
        {"Count", "3", "Count 3"},
        {"Scale", "0.5", "Scale 0.500000"},
        {"Scale", "2", "Scale 2.000000"},  // a whole number serves a number
                                           // parameter
        {"Toggle", "false", "Toggle false"},
        {"Paint", R"("Blue")", "Paint Blue"},
    };
    for (const Case& c : cases) {
        // A new stage for each case keeps the list to this click alone, so comparing the whole
        // list also rules out a second call.
        Stage s(call(c.operation, c.argument));
        s.tap({50, 50}, {50, 50});
        EXPECT_EQ(s.receiver().got, std::vector<std::string>{c.expected}) << c.operation;
    }
}

TEST(Button, OnlyAPressAndAReleaseBothInsideAreAClick) {
    Stage s(call("Ping"));
    s.tap({50, 50}, {90, 90});  // pressed inside, dragged off and released outside
    s.tap({10, 10}, {50, 50});  // pressed outside, released inside
    EXPECT_TRUE(s.receiver().got.empty());

    s.backend.mouseDown({50, 50});
    s.backend.run(s.world, 1);
    EXPECT_TRUE(s.button().pressed());
    // Leaving the button while held does not give up the press. The release at (60, 45) lies
    // within x 30..70 and y 40..60, so it still completes the click.
    s.backend.mouseMove({90, 90});
    s.backend.run(s.world, 1);
    s.backend.mouseUp({60, 45});  // came back before letting go
    s.backend.run(s.world, 1);
    EXPECT_FALSE(s.button().pressed());
    EXPECT_EQ(s.receiver().got.size(), 1u);

    // From here the count must stay at 1, although the tap is a full click.
    s.button().interactable = false;
    s.tap({50, 50}, {50, 50});
    EXPECT_EQ(s.receiver().got.size(), 1u);
}

TEST(Button, ATouchIsThePrimaryPointer) {
    Stage s(call("Ping"));
    s.backend.touchBegin(0, {50, 50});
    s.backend.run(s.world, 1);
    // The end of a touch names a finger but no point; the one call shows that the release counted
    // as inside.
    s.backend.touchEnd(0);
    s.backend.run(s.world, 1);
    EXPECT_EQ(s.receiver().got.size(), 1u);
}

TEST(Button, OverlappingButtonsGiveThePointerToTheTopOne) {
    Stage s(call("Ping"));
    // A second button over the first, later in the hierarchy: drawn on top.
    Object* over = s.world.createObject("Over");
    // With the same parent and the same size as "Play", the new button covers it, and a tap at
    // (50, 50) lies in both.
    s.world.setParent(*over, s.world.find("Canvas"), false);
    over->addComponent<RectTransform>()->sizeDelta = {40, 20};
    auto* b = over->addComponent<Button>();
    b->onClick = s.button().onClick;
    // The target stays the same and only the operation and argument change, so the receiver's line
    // tells which button was clicked: "Say over" for the top one, "Ping" for the one below.
    b->onClick[0].operation = "Say";
    b->onClick[0].argument = OperationArg("over");
    s.backend.run(s.world, 1);
    s.tap({50, 50}, {50, 50});
    EXPECT_EQ(s.receiver().got, std::vector<std::string>{"Say over"});
}

TEST(Button, AFailingCallIsLoggedAndTheListGoesOn) {
    Stage s(R"([ { "target": "Target", "component": "ButtonTestReceiver", "operation": "Fail" },
                 { "target": "Target", "component": "ButtonTestReceiver", "operation": "Ping" } ])");
    // The first call throws and the second must still run, so an error has to be caught for each
    // call and not for the whole list.
    LogCapture log;
    s.tap({50, 50}, {50, 50});
    EXPECT_TRUE(Log::contains("Error in ButtonTestReceiver.Fail: no such page"));
    EXPECT_EQ(s.receiver().got, std::vector<std::string>{"Ping"});

    // After this, receiver() must not be used, because it follows the pointer that find("Target")
    // returns. The button still holds its calls, and the next click has to report the lost target.
    s.world.destroy(s.world.find("Target"));
    s.backend.run(s.world, 1);
    s.tap({50, 50}, {50, 50});
    EXPECT_TRUE(Log::contains("Error in Button.onClick: the target of ButtonTestReceiver.Fail is gone"));
}

TEST(Button, ABadCallIsRefusedNamingTheFileAndThePlace) {
    // Indices count from 0: the canvas is the second root object, and the button comes after the
    // RectTransform in its component list.
    const std::string place =
        "Scene file buttons.json: at objects[1] \"Canvas\" / children[0] \"Play\" / components[1] Button / onClick[0]";
    // A message goes on with " / field:" when the value of one field is wrong, and with a plain
    // ":" when the call as a whole is, as with a missing target, a missing argument or an unknown
    // field.
    struct Case {
        std::string onClick;
        std::string message;
    } cases[] = {
        {call("Pong"), place + " / operation: ButtonTestReceiver has no operation \"Pong\" "
                               "(it offers Ping, Say, Count, Scale, Toggle, Paint, Fail)"},
        {call("Count", R"("three")"),
         place + " / argument: operation \"Count\" of ButtonTestReceiver takes a whole number, got \"three\""},
        {call("Count", "2.5"),
         place + " / argument: operation \"Count\" of ButtonTestReceiver takes a whole number, got 2.5"},
        {call("Say"), place + ": operation \"Say\" of ButtonTestReceiver takes a text, got nothing"},
        {call("Ping", "true"),
         place + " / argument: operation \"Ping\" of ButtonTestReceiver takes no argument, got true"},
        {call("Paint", R"("Purple")"), place + " / argument: operation \"Paint\" of ButtonTestReceiver takes one of "
                                               "Red, Green, Blue, got \"Purple\""},
        {call("Say", "[1]"), place + " / argument: an argument is a text, a number, true or false, got [1]"},
        {R"([ { "target": "Nowhere", "component": "ButtonTestReceiver", "operation": "Ping" } ])",
         place + " / target: no object at \"Nowhere\""},
        {R"([ { "component": "ButtonTestReceiver", "operation": "Ping" } ])",
         place + ": a call needs a \"target\" (an object path)"},
        {R"([ { "target": "Canvas", "component": "ButtonTestReceiver", "operation": "Ping" } ])",
         place + " / component: object \"Canvas\" has no ButtonTestReceiver"},
        {R"([ { "target": "Target", "component": "ButtonTestReceiver", "operation": "Ping", "when": 1 } ])",
         place + ": unknown field \"when\""},
    };
    for (const Case& c : cases) EXPECT_EQ(refusal(c.onClick), c.message);
}

TEST(Operations, CodeCallsMatchTheArgumentOrAreRefusedWithALogLine) {
    World w;
    auto* r = w.createObject("R")->addComponent<Receiver>();
    EXPECT_TRUE(callOperation(*r, "Say", "hi"));
    EXPECT_TRUE(callOperation(*r, "Paint", Tint::Green));
    EXPECT_TRUE(callOperation(*r, "Paint", "Red"));  // a text names an enumerator
    // Compare 2.5 in the scene test above, which is refused and not cut down to 2.
    EXPECT_TRUE(callOperation(*r, "Count", 4.0));    // a number without a fraction serves an int
    EXPECT_EQ(r->got, (std::vector<std::string>{"Say hi", "Paint Green", "Paint Red", "Count 4"}));

    LogCapture log;
    // A whole number, but far above the 2147483647 that a 32-bit int can hold, so it is refused
    // and not wrapped.
    EXPECT_FALSE(callOperation(*r, "Count", 1e12));
    EXPECT_TRUE(
        Log::contains("Error in ButtonTestReceiver.Count: operation \"Count\" of ButtonTestReceiver takes a whole "
                      "number, got 1e+12"));
    auto* plain = w.createObject("P")->addComponent<RectTransform>();
    EXPECT_FALSE(callOperation(*plain, "Ping"));
    EXPECT_TRUE(Log::contains("Error in RectTransform.Ping: RectTransform has no operation \"Ping\" (it offers none)"));
    // Still the four lines from before: the refused calls did not reach the receiver.
    EXPECT_EQ(r->got.size(), 4u);
}

TEST(Operations, AClonedButtonCallsIntoTheClone) {
    registerOnce();
    World w;
    // The call's target is given as a path inside the template itself, so a copy has to be pointed
    // at its own "Inner" and not at the one it was made from.
    w.buildScene("S", [](World& world, int id) {
        loadSceneText(world, R"({ "templates": [ { "name": "Row",
            "components": [ { "type": "Button", "onClick": [ { "target": "template:Row/Inner",
                              "component": "ButtonTestReceiver", "operation": "Ping" } ] } ],
            "children": [ { "name": "Inner", "components": [ { "type": "ButtonTestReceiver" } ] } ] } ] })",
                      "rows.json", id);
    });
    Object* tpl = w.scene("S")->templates.at(0);
    Object* copy = w.instantiate(*tpl);
    // Runs the call list without a backend, a pointer or a frame.
    copy->getComponent<Button>()->click();
    EXPECT_EQ(copy->transform().find("Inner")->object().getComponent<Receiver>()->got.size(), 1u);
    EXPECT_TRUE(tpl->transform().find("Inner")->object().getComponent<Receiver>()->got.empty());
}

TEST(Button, ShowHoverAndPressOnTheirImageAndGiveItsColourBack) {
    Stage s(call("Ping"));
    auto* image = s.world.find("Canvas/Play")->addComponent<UIImage>();
    const Color rest{0.2f, 0.6f, 0.4f, 1};
    image->color = rest;
    // The sum of the three channels, 1.2 at rest, is enough to tell lighter from darker without
    // fixing the exact tints.
    auto brightness = [&] { return image->color.r + image->color.g + image->color.b; };
    const float restLight = rest.r + rest.g + rest.b;

    s.backend.mouseMove({90, 90});
    s.backend.run(s.world, 1);
    EXPECT_EQ(s.button().look(), Button::Look::Normal);
    EXPECT_EQ(image->color, rest);

    s.backend.mouseMove({50, 50});
    s.backend.run(s.world, 1);
    EXPECT_TRUE(s.button().hovered());
    EXPECT_EQ(s.button().look(), Button::Look::Highlighted);
    EXPECT_GT(brightness(), restLight) << "lighter under the mouse";

    s.backend.mouseDown({50, 50});
    s.backend.run(s.world, 1);
    EXPECT_EQ(s.button().look(), Button::Look::Pressed);
    EXPECT_LT(brightness(), restLight) << "darker while held down";

    s.backend.mouseUp({50, 50});
    // The pointer leaves in the same frame as the release, so the button goes straight back to its
    // normal look without a highlight between.
    s.backend.mouseMove({90, 90});
    s.backend.run(s.world, 1);
    EXPECT_EQ(image->color, rest) << "the rest colour comes back exactly";

    // Focus highlights the button with the mouse elsewhere, and look() tells so before another
    // frame is run. The focus is not taken away below, so the normal look there comes from
    // interactable alone.
    s.button().setFocused(true);
    EXPECT_EQ(s.button().look(), Button::Look::Highlighted);
    s.button().interactable = false;
    s.backend.run(s.world, 1);
    EXPECT_EQ(s.button().look(), Button::Look::Normal) << "a button that cannot be pressed shows no state";
    EXPECT_EQ(image->color, rest);
}
