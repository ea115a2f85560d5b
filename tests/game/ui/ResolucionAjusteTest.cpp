/*
 * Runs the component for whole frames on a headless backend and checks the camera size, the
 * panel's anchors, the log lines and how often the rotation event is raised. The fixture builds a
 * world with a tagged camera, a canvas and a panel; make() adds the component and a counting
 * listener; a test then sets the screen and safe area and runs frames. Tests that try several
 * screens build a world and backend for each, because the first frame makes choices that later
 * frames keep. The event is a static member shared by all instances, so each listener must be
 * removed before what it captures is gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/ui/ResolucionAjuste.h"
#include "platform/headless/HeadlessBackend.h"

using engine::Rect;
using engine::Vec2;
using game::ResolucionAjuste;

namespace {

// Both texts are compared with whole log lines, so their uneven spaces after the commas are part
// of what is expected.
const char* const kTall = "iPhone X,iPhoneXS,iPhoneXSMax,iPhoneXR, iPhone11, iPhone12";
const char* const kNotTall = "NO iPhone X,iPhoneXS,iPhoneXSMax,iPhoneXR";

// Counts exact matches only, adding each comparison as 0 or 1; a line that merely begins with the
// text does not count.
std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    std::size_t n = 0;
    for (const auto& l : lines) n += l == line;
    return n;
}

class ResolucionAjusteTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        // The camera is not handed to the component by make(), unlike the canvas and the panel; it
        // only carries the MainCamera tag.
        auto* camObj = w.createObject("Main Camera");
        camObj->tag = "MainCamera";
        camera = camObj->addComponent<engine::Camera>();

        auto* canvasObj = w.createObject("Canvas");
        canvas = canvasObj->addComponent<engine::Canvas>();
        auto* panelObj = w.createObject("SafePanel");
        panelObj->transform().setParent(&canvasObj->transform(), false);
        panel = panelObj->addComponent<engine::RectTransform>();
    }
    void TearDown() override {
        // The listener captures this fixture while the event is static, so it has to go before the
        // fixture does. An id of 0 means make() was not called and there is nothing to remove.
        if (listener != 0 && ResolucionAjuste::m_EventRotate) ResolucionAjuste::m_EventRotate->RemoveListener(listener);
        engine::Log::setQuiet(false);
    }

    // Fields are set while the object is inactive, as a scene load would before it wakes.
    ResolucionAjuste* make(bool debugIphoneX = false, bool cameraHandler = false, bool withPanel = true) {
        auto* o = w.createObject("ResolucionAjuste");
        o->setActive(false);
        auto* r = o->addComponent<ResolucionAjuste>();
        r->canvas = canvas;
        // Without a panel the field stays null, which is the case
        // MissingPanelIsReportedOncePerChange needs.
        r->panel = withPanel ? panel : nullptr;
        r->debugEDITOR_iphoneX = debugIphoneX;
        r->isCameraSizeHandler = cameraHandler;
        o->setActive(true);
        // Added once the object is awake but before any frame runs, so the raise of the first
        // frame is counted too.
        listener = ResolucionAjuste::m_EventRotate->AddListener([this] { ++raised; });
        return r;
    }

    engine::World w;
    headless::HeadlessBackend b;
    engine::Camera* camera = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::RectTransform* panel = nullptr;
    int listener = 0;
    int raised = 0;
};

TEST_F(ResolucionAjusteTest, FirstFrameSizesCameraAndFitsPanelByScreenKind) {
    struct Case {
        int width, height;
        Rect safe;
        bool tall;
        float size;
        Vec2 anchorMin, anchorMax;
    };
    // Anchors are the edges of the safe area divided by the screen size. For 828x1792 with {10,
    // 68, 808, 1690} the lower corner is 10/828 and 68/1792, the upper one (10+808)/828 and
    // (68+1690)/1792. Every tall case expects the camera size 12.18, whatever its height, and the
    // others 9.6.
    const std::vector<Case> cases{
        {1125, 2436, {0, 102, 1125, 2202}, true, 12.18f, {0, 102.0f / 2436}, {1, 2304.0f / 2436}},
        {1080, 2340, {0, 100, 1080, 2140}, true, 12.18f, {0, 100.0f / 2340}, {1, 2240.0f / 2340}},
        {828, 1792, {10, 68, 808, 1690}, true, 12.18f, {10.0f / 828, 68.0f / 1792}, {818.0f / 828, 1758.0f / 1792}},
        {1284, 2778, {0, 141, 1284, 2559}, true, 12.18f, {0, 141.0f / 2778}, {1, 2700.0f / 2778}},
        // A reported safe area on another screen is ignored: the panel covers the whole screen.
        {1080, 1920, {0, 80, 1080, 1800}, false, 9.6f, {0, 0}, {1, 1}},
        // The same tall phone already turned on its first frame is not in the table.
        {2436, 1125, {132, 63, 2172, 1062}, false, 9.6f, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A new world and backend for each case: the camera is sized on the first frame only, so a
        // reused component would keep the size of the case before.
        engine::World local;
        headless::HeadlessBackend lb;
        auto* camObj = local.createObject("Main Camera");
        camObj->tag = "MainCamera";
        auto* cam = camObj->addComponent<engine::Camera>();
        auto* canvasObj = local.createObject("Canvas");
        auto* cv = canvasObj->addComponent<engine::Canvas>();
        auto* pn = local.createObject("SafePanel")->addComponent<engine::RectTransform>();
        auto* o = local.createObject("ResolucionAjuste");
        o->setActive(false);
        auto* r = o->addComponent<ResolucionAjuste>();
        r->canvas = cv;
        r->panel = pn;
        o->setActive(true);
        int count = 0;
        const int id = ResolucionAjuste::m_EventRotate->AddListener([&count] { ++count; });

        lb.setScreen(c.width, c.height);
        lb.setSafeArea(c.safe);
        // Capturing starts after the setup, so only lines of the one frame are counted.
        engine::LogCapture cap;
        lb.run(local, 1);
        // The listener refers to count, which ends with this turn of the loop, while the event
        // lives on.
        ResolucionAjuste::m_EventRotate->RemoveListener(id);

        EXPECT_FLOAT_EQ(cam->orthographicSize, c.size);
        EXPECT_EQ(countOf(cap.lines(), kTall), c.tall ? 1u : 0u);
        EXPECT_EQ(countOf(cap.lines(), kNotTall), c.tall ? 0u : 1u);
        EXPECT_EQ(countOf(cap.lines(), "isCameraSizeHandler"), 1u);
        EXPECT_FLOAT_EQ(pn->anchorMin.x, c.anchorMin.x);
        EXPECT_FLOAT_EQ(pn->anchorMin.y, c.anchorMin.y);
        EXPECT_FLOAT_EQ(pn->anchorMax.x, c.anchorMax.x);
        EXPECT_FLOAT_EQ(pn->anchorMax.y, c.anchorMax.y);
        const Rect whole{0, 0, static_cast<float>(c.width), static_cast<float>(c.height)};
        // The area remembered is the one applied, not the one reported: at 1080x1920 it is the
        // whole screen although the backend reports {0, 80, 1080, 1800}.
        EXPECT_EQ(r->lastSafeArea, c.tall ? c.safe : whole);
        // The event is raised on the first frame even when the area is the whole screen.
        EXPECT_EQ(count, 1);
        EXPECT_EQ(ResolucionAjuste::isTallScreen(c.width, c.height), c.tall);
    }
}

TEST_F(ResolucionAjusteTest, FirstFrameLogsInOrder) {
    make();
    b.setScreen(1080, 2340);
    b.setSafeArea({0, 100, 1080, 2140});
    engine::LogCapture cap;
    b.run(w, 1);
    // The whole list is compared, so an extra, missing or moved line fails. The anchors are
    // 100/2340 = 0.0427 and (100+2140)/2340 = 0.9573, printed with four decimals.
    const std::vector<std::string> expected{
        "Screen.safeArea.size: (1080.0, 2140.0) Screen.width: 1080 Screen.height: 2340",
        kTall,
        "isCameraSizeHandler",
        "ApplySafeArea:",
        "Screen.orientation: Portrait",
        "Screen.safeArea.position: (0.0, 100.0)",
        "Screen.safeArea.size: (1080.0, 2140.0)",
        "Screen.width: 1080 Screen.height: 2340",
        "canvas.pixelRect.size: (1080.0, 2340.0)",
        "anchorMin: (0.0000, 0.0427)",
        "anchorMax: (1.0000, 0.9573)",
    };
    EXPECT_EQ(cap.lines(), expected);
}

TEST_F(ResolucionAjusteTest, CameraHandlerLeavesCameraAlone) {
    // 7.5 is neither of the two sizes the component chooses, so any write to the camera would
    // show.
    camera->orthographicSize = 7.5f;
    make(false, true);
    b.setScreen(1125, 2436);
    engine::LogCapture cap;
    b.run(w, 1);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 7.5f);
    EXPECT_EQ(countOf(cap.lines(), "isCameraSizeHandler"), 0u);
    EXPECT_EQ(countOf(cap.lines(), kTall), 1u);
    // The flag holds back only the camera's part: the screen kind is still logged and the event
    // still raised.
    EXPECT_EQ(raised, 1);
}

// With the debug switch the area is the same {0, 102, 1080, 2202} on both screens, but it is
// divided by the real height. At 2340 the upper anchor is 2304/2340, about 0.985; at 1920 it is
// 2304/1920 = 1.2, so a value above 1 is expected as it comes, not cut to 1.
TEST_F(ResolucionAjusteTest, DebugSwitchAppliesFixedAreaWithRealHeight) {
    for (const int height : {1920, 2340}) {
        SCOPED_TRACE(height);
        engine::World local;
        headless::HeadlessBackend lb;
        auto* cv = local.createObject("Canvas")->addComponent<engine::Canvas>();
        auto* pn = local.createObject("SafePanel")->addComponent<engine::RectTransform>();
        auto* o = local.createObject("ResolucionAjuste");
        o->setActive(false);
        auto* r = o->addComponent<ResolucionAjuste>();
        r->canvas = cv;
        r->panel = pn;
        r->debugEDITOR_iphoneX = true;
        r->isCameraSizeHandler = true;
        o->setActive(true);
        lb.setScreen(1080, height);
        // Reports an area unlike the fixed one, so the check on lastSafeArea shows which of the
        // two was used.
        lb.setSafeArea({0, 50, 1080, static_cast<float>(height) - 100});
        lb.run(local, 2);
        EXPECT_EQ(r->lastSafeArea, (Rect{0, 102, 1080, 2202}));
        EXPECT_FLOAT_EQ(pn->anchorMin.x, 0);
        EXPECT_FLOAT_EQ(pn->anchorMin.y, 102.0f / static_cast<float>(height));
        EXPECT_FLOAT_EQ(pn->anchorMax.x, 1);
        EXPECT_FLOAT_EQ(pn->anchorMax.y, 2304.0f / static_cast<float>(height));
    }
}

TEST_F(ResolucionAjusteTest, RotationReappliesAndRaisesOnceInThatFrame) {
    make();
    b.setScreen(1080, 2340);
    b.setSafeArea({0, 100, 1080, 2140});
    // Three frames with nothing changed raise the event once, for the first of them.
    b.run(w, 3);
    ASSERT_EQ(raised, 1);

    // Turned to landscape: the notch is now at the side.
    b.setScreen(2340, 1080);
    // The insets move from y to x, giving 100/2340 and 2240/2340. The safe area still counts on
    // the turned screen, because the screen kind found on the first frame is kept; a first frame
    // that is already turned, as in the table above, gets the whole screen instead.
    b.setSafeArea({100, 0, 2140, 1080});
    b.setOrientation(engine::ScreenOrientation::LandscapeLeft);
    // Started after the first three frames, so the counts below belong to the turn alone.
    engine::LogCapture cap;
    b.run(w, 1);
    EXPECT_EQ(raised, 2);
    EXPECT_FLOAT_EQ(panel->anchorMin.x, 100.0f / 2340);
    EXPECT_FLOAT_EQ(panel->anchorMin.y, 0);
    EXPECT_FLOAT_EQ(panel->anchorMax.x, 2240.0f / 2340);
    EXPECT_FLOAT_EQ(panel->anchorMax.y, 1);
    EXPECT_EQ(countOf(cap.lines(), "ApplySafeArea:"), 1u);
    EXPECT_EQ(countOf(cap.lines(), "Screen.orientation: LandscapeLeft"), 1u);
    // The camera size was chosen on the first frame only.
    EXPECT_EQ(countOf(cap.lines(), "isCameraSizeHandler"), 0u);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 12.18f);

    // Further frames on the turned screen change nothing and stay silent.
    b.run(w, 5);
    EXPECT_EQ(raised, 2);
}

// On a screen that is not tall, a new safe area alone neither raises the event nor moves the
// panel; if it were applied, the lower anchor would become 60/1920. A new screen size does raise
// it, once over two frames.
TEST_F(ResolucionAjusteTest, OtherScreensFollowOnlyTheScreenSize) {
    make();
    b.setScreen(1080, 1920);
    b.run(w, 1);
    ASSERT_EQ(raised, 1);
    b.setSafeArea({0, 60, 1080, 1800});
    b.run(w, 2);
    EXPECT_EQ(raised, 1);
    EXPECT_FLOAT_EQ(panel->anchorMin.y, 0);

    b.setScreen(1920, 1080);
    b.run(w, 2);
    EXPECT_EQ(raised, 2);
    EXPECT_FLOAT_EQ(panel->anchorMax.x, 1);
    EXPECT_FLOAT_EQ(panel->anchorMax.y, 1);
}

TEST_F(ResolucionAjusteTest, LaterInstanceKeepsEventAndListeners) {
    make();
    const game::Evento* first = ResolucionAjuste::m_EventRotate.get();
    auto* o = w.createObject("Second");
    o->addComponent<ResolucionAjuste>();
    EXPECT_EQ(ResolucionAjuste::m_EventRotate.get(), first);
    // No frame has run, so this call is the only thing that can raise the count, and it does so
    // only if the first listener is still attached.
    ResolucionAjuste::m_EventRotate->Invoke();
    EXPECT_EQ(raised, 1);
}

TEST_F(ResolucionAjusteTest, MissingPanelIsReportedOncePerChange) {
    make(false, true, false);
    b.setScreen(1080, 1920);
    engine::LogCapture cap;
    b.run(w, 5);
    std::size_t errors = 0;
    // Looking backwards from position 0 matches the start of the line only, so whatever follows
    // the prefix is left open.
    for (const auto& l : cap.lines())
        errors += l.rfind("Error in ResolucionAjuste.Update: ResolucionAjuste: no panel", 0) == 0;
    EXPECT_EQ(errors, 1u);
    // The error comes before the event is raised, so listeners hear nothing. The change counts as
    // handled all the same, or each of the five frames would log it again.
    EXPECT_EQ(raised, 0);
}

// Anchors are divisions by the screen size, so a frame of 0x0 has to be passed over. It must not
// use up the first application either: the next real size still raises the event and fits the
// panel.
TEST_F(ResolucionAjusteTest, ZeroSizedScreenIsSkipped) {
    make(false, true);
    b.setScreen(0, 0);
    b.run(w, 2);
    EXPECT_EQ(raised, 0);
    b.setScreen(1080, 1920);
    b.run(w, 1);
    EXPECT_EQ(raised, 1);
    EXPECT_FLOAT_EQ(panel->anchorMax.y, 1);
}

}  // namespace
