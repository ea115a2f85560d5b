/*
 * Drives the swipe recogniser with scripted mouse and touch input and checks what ThisFrame
 * reports after each frame. A movement counts once it exceeds a threshold taken from the screen
 * size, and sideways movement is considered before up and down. Mouse and touch follow different
 * rules: a mouse press yields one swipe, while a touch is classified again whenever it moves.
 * Input queued on the backend reaches the recogniser only when a frame runs, so a press needs its
 * own frame before the move, to fix the starting point.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "game/core/SwipeGestures.h"
#include "platform/headless/HeadlessBackend.h"

using engine::Vec2;
using game::SwipeGesture;
using game::SwipeGestures;

namespace {

constexpr SwipeGesture Up = SwipeGesture::SwipeUp, Down = SwipeGesture::SwipeDown, Left = SwipeGesture::SwipeLeft,
                       Right = SwipeGesture::SwipeRight, None = SwipeGesture::None;

// One recogniser on a phone-sized screen; each test drives it frame by frame.
struct Rig {
    engine::World w;
    headless::HeadlessBackend b;
    SwipeGestures* g = nullptr;

    // By default only the mouse is available. Touch tests mostly pass true, false, so that the
    // mouse path cannot add a result of its own.
    explicit Rig(bool touch = false, bool useMouse = true) {
        // The threshold on this screen is 0.2 x 0.2 x 1080 = 43.2 px, which decides most distances
        // used below.
        b.setScreen(1080, 1920);
        b.setTouchSupported(touch);
        g = w.createObject("Gestures")->addComponent<SwipeGestures>();
        g->UseMouse = useMouse;
    }
    void frame() { b.run(w, 1); }
};

std::string describe(Vec2 from, Vec2 to) {
    return "(" + std::to_string(from.x) + "," + std::to_string(from.y) + ") -> (" + std::to_string(to.x) + "," +
           std::to_string(to.y) + ")";
}

// Reads the result twice around a write in its own per-frame hook, which runs before the
// recogniser's because it was created first.
class SwipeProbe : public engine::Behaviour<SwipeProbe> {
public:
    static constexpr const char* kTypeName = "SwipeProbe";
    engine::Ref<SwipeGestures> gestures;
    SwipeGesture first = None, second = None;
    void update() override {
        first = gestures->ThisFrame();
        // Overwrites the result between two reads in the same frame; a recogniser that evaluated
        // on each read would bring the swipe back.
        gestures->_swipeGestureThisFrame = None;
        second = gestures->ThisFrame();
    }
};

}  // namespace

// The values run from 0 to 4 without gaps, which is what lets an enumerator be used as an index
// into the name list.
TEST(SwipeGesture, NamesAreTheEnumeratorsInValueOrder) {
    const std::pair<SwipeGesture, const char*> expected[] = {
        {Up, "SwipeUp"}, {Down, "SwipeDown"}, {Left, "SwipeLeft"}, {Right, "SwipeRight"}, {None, "None"}};
    const auto names = enumNames(None);
    ASSERT_EQ(names.size(), 5u);
    for (auto [g, name] : expected) {
        EXPECT_EQ(toString(g), name);
        EXPECT_STREQ(names[static_cast<std::size_t>(g)], name);
    }
}

TEST(SwipeGestures, MouseDragIsClassifiedSidewaysFirstWithStrictThreshold) {
    // On 1080 x 1920 the threshold is 43.2 px; from the origin, 43.2f is exactly the threshold.
    struct Case {
        Vec2 from, to;
        SwipeGesture expected;
    };
    // From (540,960) to (600,900) both axes pass the threshold and sideways wins, giving Right. To
    // (570,916) x moves 30, which is short, and y moves -44, so the answer is Down. Smaller y is
    // down. A distance equal to the threshold gives None.
    const Case cases[] = {
        {{540, 960}, {584, 960}, Right},   {{540, 960}, {600, 900}, Right}, {{540, 960}, {540, 910}, Down},
        {{540, 960}, {540, 1010}, Up},     {{540, 960}, {496, 960}, Left},  {{540, 960}, {490, 910}, Left},
        {{540, 960}, {570, 916}, Down},    {{540, 960}, {570, 1004}, Up},   {{0, 0}, {43.2f, 0}, None},
        {{0, 0}, {0, 43.2f}, None},        {{43.2f, 43.2f}, {0, 0}, None},  {{0, 0}, {43.2f, 44}, Up},
        {{100, 100}, {143.2f, 100}, None},
    };
    for (const Case& c : cases) {
        // A fresh recogniser per case, because a result stays readable after its press and would
        // leak into the next case.
        Rig r;
        r.b.mouseDown(c.from);
        r.frame();
        ASSERT_FLOAT_EQ(r.g->minDeltaPixels().x, 43.2f);
        EXPECT_EQ(r.g->ThisFrame(), None) << describe(c.from, c.to);
        r.b.mouseMove(c.to);
        r.frame();
        EXPECT_EQ(r.g->ThisFrame(), c.expected) << describe(c.from, c.to);
    }
}

// The first move is 44 px, just past 43.2. The result then stands through later moves, the release
// and an idle frame, so a reader must not take a non-None value for a new swipe.
TEST(SwipeGestures, OnePressGivesOneMouseSwipeThatOutlastsTheRelease) {
    Rig r;
    r.b.mouseDown({100, 100});
    r.frame();
    r.b.mouseMove({144, 100});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);
    // Back over the start and far down: the press has had its swipe.
    r.b.mouseMove({100, 0});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);
    r.b.mouseUp({100, 0});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);

    // A new press is measured from its own start: 60 px down here, independent of where the last
    // one ended.
    r.b.mouseDown({100, 100});
    r.frame();
    r.b.mouseMove({100, 40});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Down);
}

// The pointer is 200 px from the start when it is released, far past the threshold, yet the
// release frame gives no swipe.
TEST(SwipeGestures, PressIsNotClassifiedInItsReleaseFrameNorAfterIt) {
    Rig r;
    r.b.mouseDown({100, 100});
    r.frame();
    r.b.mouseUp({300, 100});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), None);
    r.b.mouseMove({300, 300});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), None);
    // The start position is dropped on release, so later movement without a button has nothing to
    // be measured from.
    EXPECT_TRUE(r.g->_inputStartPositions.empty());
}

TEST(SwipeGestures, MouseIsIgnoredWhenSwitchedOffOrAbsent) {
    struct Case {
        bool useMouse, mousePresent;
    };
    for (Case c : {Case{false, true}, Case{true, false}}) {
        Rig r(false, c.useMouse);
        // Set directly on the world's input, after the Rig is built and before the first frame
        // runs.
        r.w.input().mousePresent = c.mousePresent;
        r.b.mouseDown({100, 100});
        r.frame();
        r.b.mouseMove({300, 100});
        r.frame();
        EXPECT_EQ(r.g->ThisFrame(), None) << "UseMouse " << c.useMouse << ", mouse present " << c.mousePresent;
    }
}

// The start stays (500,500) throughout. At (550,440) x is still 50 px away, so sideways wins over
// the 60 px down. At (510,440) x is only 10 away and y decides: Down, then Up at 560.
TEST(SwipeGestures, TouchStaysSidewaysUntilItsXReturnsNearTheStart) {
    // The mouse path is off so that only the touch's own classification is seen.
    Rig r(true, false);
    r.b.touchBegin(1, {500, 500});
    r.frame();
    r.b.touchMove(1, {550, 500});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);
    r.b.touchMove(1, {550, 440});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);
    r.b.touchMove(1, {510, 440});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Down);
    r.b.touchMove(1, {510, 560});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Up);
}

// The 100 px move would be a swipe if the backend reported touch support.
TEST(SwipeGestures, TouchMovesAreIgnoredWithoutTouchSupport) {
    Rig r(false, false);
    r.b.touchBegin(1, {500, 500});
    r.frame();
    r.b.touchMove(1, {600, 500});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), None);
}

// There is one start position for touches, not one per finger. Touch 1 moves 20 px to the right,
// but measured from (900,100) it stands at -780 and reads as Left.
TEST(SwipeGestures, EveryTouchIsMeasuredFromTheLatestTouchStart) {
    // Two touches begin together: the later one in the list sets the start for both.
    Rig r(true, false);
    r.b.touchBegin(1, {100, 100});
    r.b.touchBegin(2, {900, 100});
    r.frame();
    EXPECT_EQ(r.g->startPos, (Vec2{900, 100}));
    r.b.touchMove(1, {120, 100});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Left);
    // Both move in one frame: the later touch's classification wins.
    r.b.touchMove(1, {100, 100});
    r.b.touchMove(2, {900, 200});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Up);
}

TEST(SwipeGestures, FirstTouchEndClearsUnlessAnotherTouchSwipesInThatFrame) {
    struct Case {
        bool secondMoves;
        Vec2 secondTo;
        SwipeGesture expected;
    };
    // The second touch starts at y 800. Staying still leaves the cleared result, 40 px to 760 is
    // under the threshold and does the same, and 100 px to 700 sets Down after the clearing.
    const Case cases[] = {{false, {}, None}, {true, {800, 760}, None}, {true, {800, 700}, Down}};
    for (const Case& c : cases) {
        Rig r(true);
        r.b.touchBegin(1, {100, 100});
        r.frame();
        r.b.touchMove(1, {200, 100});
        r.frame();
        ASSERT_EQ(r.g->ThisFrame(), Right);
        r.b.touchBegin(2, {800, 800});
        r.frame();
        r.b.touchEnd(1);
        if (c.secondMoves) r.b.touchMove(2, c.secondTo);
        r.frame();
        EXPECT_EQ(r.g->ThisFrame(), c.expected) << "second touch to y " << c.secondTo.y;
    }
}

TEST(SwipeGestures, ReadingTwiceInAFrameEvaluatesOnceAndReturnsAWriteInBetween) {
    engine::World w;
    headless::HeadlessBackend b;
    b.setScreen(1080, 1920);
    b.setTouchSupported(true);
    // The probe must be created before the recogniser, since creation order decides whose update
    // runs first.
    auto* probe = w.createObject("Probe")->addComponent<SwipeProbe>();
    auto* g = w.createObject("Gestures")->addComponent<SwipeGestures>();
    probe->gestures = g;

    b.touchBegin(1, {500, 500});
    b.run(w, 1);
    b.touchMove(1, {600, 500});
    b.run(w, 1);
    EXPECT_EQ(probe->first, Right);
    EXPECT_EQ(probe->second, None);
    // The recogniser's own hook did not evaluate the frame again either.
    EXPECT_EQ(g->ThisFrame(), None);
    // The frame number marks the frame as evaluated; later reads in it return the stored field,
    // including a value written from outside.
    EXPECT_EQ(g->_lastFrameUpdated, w.clock().frameCount);

    // No touch moves in this frame, so the None that the probe wrote is still there.
    b.run(w, 1);
    EXPECT_EQ(probe->first, None);
    // A long touch is classified again in the next frame in which it moves.
    b.touchMove(1, {610, 500});
    b.run(w, 1);
    EXPECT_EQ(probe->first, Right);
}

// The shorter side sets the threshold: 1920 x 1080 and 1080 x 1920 both give 43.2, while 1440
// gives 57.6 and 720 gives 28.8.
TEST(SwipeGestures, ThresholdIsReadFromTheScreenAtEveryClassification) {
    struct Size {
        int width, height;
        float threshold;
    };
    Rig r;
    for (Size s : {Size{1080, 1920, 43.2f}, Size{1920, 1080, 43.2f}, Size{1440, 2560, 57.6f}, Size{720, 1280, 28.8f}}) {
        r.b.setScreen(s.width, s.height);
        r.frame();
        EXPECT_FLOAT_EQ(r.g->minDeltaPixels().x, s.threshold) << s.width << "x" << s.height;
        EXPECT_FLOAT_EQ(r.g->minDeltaPixels().y, s.threshold) << s.width << "x" << s.height;
    }

    // One press held across screen changes: 50 px is short of 57.6 px but past 43.2 px.
    r.b.setScreen(1080, 1920);
    r.b.mouseDown({100, 100});
    r.frame();
    r.b.setScreen(1440, 2560);
    r.b.mouseMove({150, 100});
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), None);
    r.b.setScreen(1080, 1920);
    // The pointer has not moved since the last frame. A held mouse press without a swipe is tested
    // again each frame, so the smaller threshold alone turns the 50 px into one.
    r.frame();
    EXPECT_EQ(r.g->ThisFrame(), Right);
}

TEST(SwipeGestures, SceneSetsFactorAndMouseSwitchAndClonesKeepOnlyThose) {
    engine::ComponentRegistry::add<SwipeGestures>();
    engine::World w;
    headless::HeadlessBackend b;
    b.setScreen(1080, 1920);
    const std::string text = R"({
      "objects": [ { "name": "Gestures",
                     "components": [ { "type": "SwipeGestures", "_minDelta": 0.5, "UseMouse": false } ] } ]
    })";
    w.buildScene("Swipes",
                 [&](engine::World& world, int id) { engine::loadSceneText(world, text, "swipes.json", id); });
    engine::Object* o = w.find("Gestures");
    ASSERT_NE(o, nullptr);
    auto* g = o->getComponent<SwipeGestures>();
    ASSERT_NE(g, nullptr);
    b.run(w, 1);
    // The factor counts twice: 0.5 x (0.5 x 1080).
    EXPECT_FLOAT_EQ(g->minDeltaPixels().x, 270.0f);
    EXPECT_FALSE(g->UseMouse);

    // Puts values that differ from the defaults into the run-time fields, so that a clone copying
    // them would be caught below.
    g->_swipeGestureThisFrame = Down;
    g->startPos = {10, 20};
    g->_inputStartPositions[SwipeGestures::mouseHash] = {30, 40};
    auto* c = w.instantiate(*o)->getComponent<SwipeGestures>();
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->minDeltaPixels().x, 270.0f);
    EXPECT_FALSE(c->UseMouse);
    EXPECT_EQ(c->_swipeGestureThisFrame, None);
    EXPECT_EQ(c->startPos, (Vec2{}));
    EXPECT_TRUE(c->_inputStartPositions.empty());
    EXPECT_EQ(c->_lastFrameUpdated, 0u);
}
