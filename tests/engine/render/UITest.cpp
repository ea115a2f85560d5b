#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/UI.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

void expectRect(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
    EXPECT_NEAR(actual.width, expected.width, 1e-3f);
    EXPECT_NEAR(actual.height, expected.height, 1e-3f);
}

// A canvas whose reference resolution is the screen: one reference pixel is one screen pixel.
struct UnitCanvas {
    World w;
    Object* root;
    UnitCanvas(int width = 800, int height = 600) {
        w.screen().width = width;
        w.screen().height = height;
        root = w.createObject("Canvas");
        auto* c = root->addComponent<Canvas>();
        c->referenceResolution = {static_cast<float>(width), static_cast<float>(height)};
    }
    RectTransform* element(const char* name, Object* parent = nullptr) {
        Object* o = w.createObject(name);
        o->transform().setParent(&(parent ? parent : root)->transform(), false);
        return o->addComponent<RectTransform>();
    }
};

}  // namespace

TEST(RectTransform, PointAnchorsPlaceThePivotAtTheAnchoredPosition) {
    struct Case {
        Vec2 anchor, pivot, anchoredPosition, sizeDelta;
        Rect expected;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {350, 275, 100, 50}},  // centred
        {{0, 0}, {0, 0}, {10, 20}, {100, 50}, {10, 20, 100, 50}},              // bottom left corner
        {{1, 1}, {1, 1}, {-10, -20}, {100, 50}, {690, 530, 100, 50}},          // top right corner
        {{0.5f, 1}, {0.5f, 0}, {30, -100}, {200, 40}, {330, 500, 200, 40}},    // pivot at the bottom
        {{0.25f, 0.5f}, {0, 1}, {0, 0}, {40, 40}, {200, 260, 40, 40}},         // pivot at the top left
    };
    for (const Case& c : cases) {
        UnitCanvas ui;
        RectTransform* rt = ui.element("Box");
        rt->anchorMin = rt->anchorMax = c.anchor;
        rt->pivot = c.pivot;
        rt->anchoredPosition = c.anchoredPosition;
        rt->sizeDelta = c.sizeDelta;
        SCOPED_TRACE(testing::Message() << "anchor " << c.anchor.x << "," << c.anchor.y << " pivot " << c.pivot.x << ","
                                        << c.pivot.y);
        expectRect(rt->screenRect(), c.expected);
        EXPECT_EQ(rt->canvas(), ui.root->getComponent<Canvas>());
    }
}

TEST(RectTransform, StretchedAnchorsFollowTheParentAndNest) {
    UnitCanvas ui;
    // Full-screen panel inset by 20 px on every side.
    RectTransform* panel = ui.element("Panel");
    panel->anchorMin = {0, 0};
    panel->anchorMax = {1, 1};
    panel->sizeDelta = {-40, -40};
    panel->anchoredPosition = {0, 0};
    expectRect(panel->screenRect(), {20, 20, 760, 560});

    // Right half of the panel, shifted: the offset moves it, the size follows the anchors.
    RectTransform* half = ui.element("Half", &panel->gameObject());
    half->anchorMin = {0.5f, 0};
    half->anchorMax = {1, 1};
    half->sizeDelta = {0, 0};
    half->anchoredPosition = {5, 0};
    expectRect(half->screenRect(), {405, 20, 380, 560});

    // Stretched across only: the height is the size delta alone.
    RectTransform* bar = ui.element("Bar", &half->gameObject());
    bar->anchorMin = {0, 1};
    bar->anchorMax = {1, 1};
    bar->pivot = {0.5f, 1};
    bar->sizeDelta = {-10, 30};
    bar->anchoredPosition = {0, -5};
    expectRect(bar->screenRect(), {410, 545, 370, 30});

    // An object without a rectangle passes its parent's through to its children.
    Object* plain = ui.w.createObject("Plain");
    plain->transform().setParent(&panel->transform(), false);
    RectTransform* fill = ui.element("Fill", plain);
    fill->anchorMin = {0, 0};
    fill->anchorMax = {1, 1};
    fill->sizeDelta = {0, 0};
    expectRect(fill->screenRect(), panel->screenRect());
}

TEST(RectTransform, LocalScaleScalesAboutThePivotAndCarriesToChildren) {
    UnitCanvas ui;
    RectTransform* box = ui.element("Box");
    box->anchorMin = box->anchorMax = {0, 0};
    box->pivot = {0, 0};
    box->anchoredPosition = {100, 100};
    box->sizeDelta = {200, 100};
    box->transform().localScale = {2, 0.5f, 1};
    expectRect(box->screenRect(), {100, 100, 400, 50});

    RectTransform* child = ui.element("Child", &box->gameObject());
    child->anchorMin = child->anchorMax = {0.5f, 0.5f};
    child->sizeDelta = {20, 20};
    child->anchoredPosition = {10, 0};
    // Centre of the unscaled box is (200, 150); the child's centre (210, 150) maps through the
    // box's scale about (100, 100) to (320, 125), and its size by (2, 0.5).
    expectRect(child->screenRect(), {300, 120, 40, 10});

    box->transform().localScale = {1, 1, 1};
    box->pivot = {0.5f, 0.5f};
    child->transform().localScale = {-1, 1, 1};  // a mirror about the pivot keeps a positive size
    expectRect(child->screenRect(), {100, 90, 20, 20});
}

// A rectangle keeps what it found of its parents between frames: every change in the shape of
// the hierarchy is seen at the next question (a new parent, a canvas or rectangle added to a
// parent or removed from it), as are new field values at once.
TEST(RectTransform, TheLayoutFollowsChangesInTheHierarchyAndInItsParentsFields) {
    UnitCanvas ui;
    RectTransform* panel = ui.element("Panel");
    panel->anchorMin = {0, 0};
    panel->anchorMax = {0.5f, 1};
    panel->sizeDelta = {0, 0};
    RectTransform* box = ui.element("Box", &panel->gameObject());
    box->anchorMin = {0, 0};
    box->anchorMax = {1, 1};
    box->sizeDelta = {0, 0};
    expectRect(box->screenRect(), {0, 0, 400, 600});
    panel->anchorMax = {0.25f, 1};  // a field: seen at once
    expectRect(box->screenRect(), {0, 0, 200, 600});

    box->transform().setParent(&ui.root->transform(), false);
    expectRect(box->screenRect(), {0, 0, 800, 600});  // moved to the canvas itself
    box->transform().setParent(&panel->transform(), false);
    expectRect(box->screenRect(), {0, 0, 200, 600});

    // A canvas of its own on the panel, at half scale: the panel is its whole screen.
    auto* inner = panel->gameObject().addComponent<Canvas>();
    inner->referenceResolution = {1600, 1200};
    expectRect(box->screenRect(), {0, 0, 800, 600});
    EXPECT_EQ(box->canvas(), inner);
    EXPECT_EQ(panel->canvas(), inner) << "its own";
    ui.w.destroy(inner);
    ui.w.step(0.1);  // removed at the end of the frame
    expectRect(box->screenRect(), {0, 0, 200, 600});
    EXPECT_EQ(box->canvas(), ui.root->getComponent<Canvas>());

    // The panel's rectangle removed: its parent's passes through.
    Object* panelObject = &panel->gameObject();
    ui.w.destroy(panel);
    ui.w.step(0.1);
    expectRect(box->screenRect(), {0, 0, 800, 600});
    panel = panelObject->addComponent<RectTransform>();
    panel->anchorMin = {0.5f, 0};
    panel->anchorMax = {1, 1};
    panel->sizeDelta = {0, 0};
    expectRect(box->screenRect(), {400, 0, 400, 600});  // a rectangle added again
}

TEST(Canvas, ScaleFactorBlendsWidthAndHeightInLogSpace) {
    World w;
    auto* c = w.createObject("Canvas")->addComponent<Canvas>();
    c->referenceResolution = {1080, 1920};
    struct Case {
        int width, height;
        float match, expected;
    };
    const Case cases[] = {
        {540, 960, 0.5f, 0.5f},  // same aspect: every match gives the plain ratio
        {540, 960, 0.0f, 0.5f},
        {1080, 1080, 0.0f, 1.0f},     // by width
        {1080, 1080, 1.0f, 0.5625f},  // by height
        {1080, 1080, 0.5f, std::sqrt(0.5625f)},
        {2160, 960, 0.5f, 1.0f},  // twice as wide, half as tall
    };
    for (const Case& k : cases) {
        w.screen().width = k.width;
        w.screen().height = k.height;
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->scaleFactor(), k.expected, 1e-4f) << k.width << "x" << k.height << " match " << k.match;
    }
}

TEST(Canvas, ExpandFitsTheWholeReferenceIntoWhatTheBannerLeaves) {
    World w;
    auto* c = w.createObject("Canvas")->addComponent<Canvas>();
    c->referenceResolution = {1080, 1920};
    c->screenMatchMode = ScreenMatchMode::Expand;
    struct Case {
        int width, height;
        float reservedBottom, expected;
    };
    const Case cases[] = {
        {540, 960, 0, 0.5f},            // the reference shape: the plain ratio
        {1280, 720, 0, 0.375f},         // landscape: by height
        {2560, 1080, 0, 0.5625f},       // 21:9
        {540, 1260, 0, 0.5f},           // 9:21: by width
        {540, 960, 90, 870 / 1920.0f},  // a banner takes 90 pixels off the height
        {540, 1260, 90, 0.5f},          // with room to spare, still by width
    };
    for (const Case& k : cases) {
        w.screen().width = k.width;
        w.screen().height = k.height;
        c->reservedBottom = k.reservedBottom;
        EXPECT_NEAR(c->scaleFactor(), k.expected, 1e-4f)
            << k.width << "x" << k.height << " banner " << k.reservedBottom;
        EXPECT_LE(1080 * c->scaleFactor(), k.width + 0.01f);
        EXPECT_LE(1920 * c->scaleFactor(), k.height - k.reservedBottom + 0.01f) << "the reference is never cut";
    }
}

TEST(Canvas, LayoutScalesWithTheScreen) {
    World w;
    Object* root = w.createObject("Canvas");
    auto* c = root->addComponent<Canvas>();
    c->referenceResolution = {1080, 1920};
    c->matchWidthOrHeight = 0.5f;
    Object* o = w.createObject("Button");
    o->transform().setParent(&root->transform(), false);
    auto* rt = o->addComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 0};
    rt->pivot = {0.5f, 0};
    rt->anchoredPosition = {0, 100};
    rt->sizeDelta = {400, 200};
    auto* stretch = w.createObject("Stretch");
    stretch->transform().setParent(&root->transform(), false);
    auto* full = stretch->addComponent<RectTransform>();
    full->anchorMin = {0, 0};
    full->anchorMax = {1, 1};
    full->sizeDelta = {-100, 0};

    w.screen().width = 1080;
    w.screen().height = 1920;
    expectRect(rt->screenRect(), {340, 100, 400, 200});
    expectRect(full->screenRect(), {50, 0, 980, 1920});

    w.screen().width = 540;
    w.screen().height = 960;
    expectRect(rt->screenRect(), {170, 50, 200, 100});
    expectRect(full->screenRect(), {25, 0, 490, 960});

    // The canvas object's own rectangle, if it has one, is the whole screen.
    auto* own = root->addComponent<RectTransform>();
    expectRect(own->screenRect(), {0, 0, 540, 960});
}
