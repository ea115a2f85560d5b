/*
 * Checks components that draw or lay out: their meshes, scales, colours, cameras and cell sizes. A
 * shared scene gives them a headless screen of 100 x 200, on which the expected numbers rest. The
 * tests set fields directly, then run a frame, mark the mesh dirty or switch the object on,
 * according to when the component reads them. Many end with a value that would divide by zero or
 * an empty list, and expect one logged line with the last good result still in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UIGraphic.h"
#include "engine/scene/World.h"
#include "game/toolbox/AutoStretchSprite.h"
#include "game/toolbox/DrawCircle.h"
#include "game/toolbox/DynamicGrid.h"
#include "game/toolbox/ExampleScriptLinearIndicator.h"
#include "game/toolbox/GradientBackground.h"
#include "game/toolbox/LinearIndicator.h"
#include "game/toolbox/ManagerTexture.h"
#include "game/toolbox/UICircle2.h"
#include "platform/headless/HeadlessBackend.h"

using namespace engine;
using namespace game;

namespace {

struct Scene {
    World w;
    headless::HeadlessBackend b;
    Scene() {
        // The world is made current and the screen sized before the first frame runs, so that
        // frame already uses 100 x 200.
        w.makeCurrent();
        b.setScreen(100, 200);
        b.run(w, 1);
    }
    Camera* mainCamera() {
        Object* o = w.createObject("Main Camera");
        o->tag = "MainCamera";
        o->transform().localPosition = {0, 0, -10};
        auto* c = o->addComponent<Camera>();
        // An orthographic size is half the height of the view: 5 gives 10 units of height and, on
        // a screen half as wide as it is high, 5 of width.
        c->orthographicSize = 5;
        return c;
    }
    // A rectangle of the given size on a canvas laid out at scale 1.
    Object* element(Vec2 size) {
        Object* root = w.createObject("Canvas");
        auto* canvas = root->addComponent<Canvas>();
        canvas->referenceResolution = {100, 200};
        Object* o = w.createObject("E");
        o->transform().setParent(&root->transform(), false);
        o->addComponent<RectTransform>()->sizeDelta = size;
        return o;
    }
};

// Expects the first of four consecutive vertices in order around the quad. The absolute value
// makes the winding irrelevant, and a quad folded onto a line gives 0.
float area(const UIVertex* q) {
    // Shoelace over the four corners.
    float a = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec3 p = q[i].position, n = q[(i + 1) % 4].position;
        a += p.x * n.y - n.x * p.y;
    }
    return std::abs(a) * 0.5f;
}

TEST(UICircle2, QuadCountsFromTheFillAndTheSegments) {
    Scene s;
    auto* c = s.element({200, 200})->addComponent<UICircle2>();
    struct Case {
        int fillPercent, segments;
        int quads;
    };
    // Part of a circle has a quad for each filled segment, 50% of 360 being 180. The full circle
    // has one more than its segments, 4 giving 5: the extra one is the flat first quad checked
    // below.
    for (const Case k : {Case{0, 360, 0}, Case{100, 4, 5}, Case{50, 360, 180}, Case{100, 360, 361}}) {
        c->fillPercent = k.fillPercent;
        c->segments = k.segments;
        // The fields are plain, so writing them does not tell the graphic that its mesh is out of
        // date; without this call geometry() could return the previous one.
        c->setVerticesDirty();
        EXPECT_EQ(c->geometry().currentQuadCount(), k.quads) << k.fillPercent << "% of " << k.segments;
    }
    // At 100 percent and 4 segments: the first quad lies on a line, the others are quarters.
    c->fillPercent = 100;
    c->segments = 4;
    c->setVerticesDirty();
    const auto& v = c->geometry().vertices();
    EXPECT_FLOAT_EQ(area(&v[0]), 0);
    // A 200 x 200 rectangle gives a radius of 100. With four segments each quad is a right
    // triangle from the centre with two sides of 100, so its area is 5000. Quad q starts at vertex
    // q * 4.
    for (int q = 1; q < 5; ++q) EXPECT_NEAR(area(&v[q * 4]), 100 * 100 / 2.0f, 1) << "quad " << q;
    EXPECT_NEAR(v[1].position.x, -100, 1e-3) << "the first point lies opposite angle 0: the left edge";
    EXPECT_NEAR(v[4 + 1].position.y, -100, 1e-3) << "and the arc runs through the bottom";
    EXPECT_EQ(v[0].uv0.y, 1);

    LogCapture log;
    c->segments = 0;
    c->setVerticesDirty();
    EXPECT_EQ(c->geometry().currentQuadCount(), 0);
    EXPECT_EQ(log.lines().size(), 1u) << "refused, not divided by zero";
}

TEST(UICircle2, ThicknessIsClampedToHalfTheWidthAndTheTextureMarksDirty) {
    Scene s;
    auto* c = s.element({200, 50})->addComponent<UICircle2>();
    c->thikness = 500;
    s.b.run(s.w, 1);
    // The limit is half the width, 200 / 2 = 100, although half the height would be 25. It is
    // applied when a frame runs, not when the field is written.
    EXPECT_EQ(c->thikness, 100);
    // Rebuilding the mesh clears the dirty flag, so that the flag seen after setTexture() can come
    // from that call alone.
    c->geometry();
    EXPECT_FALSE(c->verticesDirty());
    auto sprite = std::make_shared<Sprite>();
    sprite->image = std::make_shared<Image>(2, 2, Color::white());
    c->setTexture(sprite);
    EXPECT_TRUE(c->verticesDirty());
    EXPECT_EQ(c->mainTexture(), sprite->image);
    c->geometry();
    c->setTexture(sprite);
    EXPECT_FALSE(c->verticesDirty()) << "the same texture changes nothing";
    // With no sprite the circle falls back to the shared white texture, so mainTexture() still
    // returns an image.
    c->setTexture(nullptr);
    EXPECT_EQ(c->mainTexture(), whiteTexture());
}

TEST(LinearIndicator, ClampsBlendsAndGrowsFromEitherEdge) {
    Scene s;
    Object* bar = s.element({100, 20});
    bar->addComponent<UIImage>();
    Object* holder = s.w.createObject("Indicator");
    // Off until valueIndicator is set, because the image is looked up through it when the
    // component is created.
    holder->setActive(false);
    auto* li = holder->addComponent<LinearIndicator>();
    li->valueIndicator = bar->getComponent<RectTransform>();
    li->useTwoColors = true;
    holder->setActive(true);  // created: finds the image and colours it
    ASSERT_TRUE(li->indicatorImage);
    li->SetupIndicator(0, 10);
    // Values are clamped to the range first and then turned into a scale: 15 becomes 10 and 10 /
    // 10 = 1; -3 becomes 0 and the bar closes.
    li->SetValue(15);
    EXPECT_EQ(li->currentValue, 10);
    EXPECT_EQ(bar->transform().localScale.x, 1);
    li->SetValue(-3);
    EXPECT_EQ(li->currentValue, 0);
    EXPECT_EQ(bar->transform().localScale.x, 0);
    li->SetValue(5);
    EXPECT_EQ(li->indicatorImage->color, (Color{0.5f, 0.5f, 0, 1})) << "half-way from red to green";

    li->reverse = true;
    li->SetOrientation(Orientation::Vertical);
    li->SetValue(2.5f);
    EXPECT_EQ(bar->getComponent<RectTransform>()->pivot, (Vec2{1, 1})) << "grows down from the top edge";
    // 2.5 out of 10 is 0.25, now on y. The x scale is back at 1, so the bar keeps its full width
    // after the change from horizontal.
    EXPECT_EQ(bar->transform().localScale, (Vec3{1, 0.25f, 1}));

    LogCapture log;
    // A range from 3 to 3 has no length to divide by. The two calls log one line between them, and
    // the value stays at 2.5 instead of becoming 4 or being clamped to 3.
    li->SetupIndicator(3, 3);
    li->SetValue(4);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(li->currentValue, 2.5f) << "refused: the last value stays";
}

TEST(ExampleScriptLinearIndicator, DAndAMoveSixBarsFiftyASecond) {
    Scene s;
    auto* driver = s.w.createObject("Driver")->addComponent<ExampleScriptLinearIndicator>();
    std::vector<LinearIndicator*> bars;
    // Loops over the addresses of the six fields, so each can be filled through the same two
    // lines.
    for (auto* r : {&driver->linearIndicator, &driver->linearIndicator2, &driver->linearIndicator3,
                    &driver->linearIndicator4, &driver->linearIndicator5, &driver->linearIndicator6}) {
        bars.push_back(s.w.createObject("Bar")->addComponent<LinearIndicator>());
        *r = bars.back();
    }
    driver->minValue = 0;
    driver->maxValue = 100;
    driver->currentValue = 10;
    s.b.run(s.w, 1);
    EXPECT_EQ(bars[5]->currentValue, 10);
    s.b.pressKey(KeyCode::D);
    s.b.run(s.w, 30);  // half a second: 25 fixed steps of 0.02 s
    // 50 a second over 25 steps of 0.02 s is 25, from 10 to 35. Each step adds 1, so the tolerance
    // of 2.5 allows for two fixed steps more or fewer in the half second.
    EXPECT_NEAR(driver->currentValue, 10 + 50 * s.w.clock().fixedDeltaTime * 25, 2.5);
    for (LinearIndicator* b : bars) EXPECT_EQ(b->currentValue, driver->currentValue);
    // D has not been released since it was pressed above, so from here both keys are down.
    s.b.pressKey(KeyCode::A);  // both held: they cancel out
    const float held = driver->currentValue;
    s.b.run(s.w, 10);
    EXPECT_NEAR(driver->currentValue, held, 1e-3);
}

TEST(DrawCircle, PointsOfAnEllipseAndRedrawsOnAChange) {
    Scene s;
    Object* o = s.w.createObject("Circle");
    o->addComponent<LineRenderer>();
    auto* dc = o->addComponent<DrawCircle>();
    dc->_segments = 4;
    dc->_horizRadius = dc->_vertRadius = 1;
    dc->_offset = 2;
    s.b.run(s.w, 1);
    LineRenderer* l = dc->line();
    ASSERT_TRUE(l);
    EXPECT_FALSE(l->useWorldSpace);
    // Four segments need five points, the last repeating the first to close the line. They start
    // at the top and go clockwise; z holds the offset.
    const Vec3 expected[5] = {{0, 1, 2}, {1, 0, 2}, {0, -1, 2}, {-1, 0, 2}, {0, 1, 2}};
    ASSERT_EQ(l->positionCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(l->getPosition(i).x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(l->getPosition(i).y, expected[i].y, 1e-5) << i;
        EXPECT_EQ(l->getPosition(i).z, 2) << i;
    }
    // No call announces the change: the component notices the new field value in the next frame
    // and sets 8 + 1 points.
    dc->_segments = 8;
    s.b.run(s.w, 1);
    EXPECT_EQ(l->positionCount(), 9);
    dc->_axis = Axis::X;
    s.b.run(s.w, 1);
    EXPECT_EQ(l->getPosition(0).x, 2) << "X: the offset is the first coordinate";

    LogCapture log;
    dc->_segments = 0;
    s.b.run(s.w, 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(l->positionCount(), 9) << "refused: the line stays";
}

TEST(GradientBackground, BuildsItsCameraAndPlaneBehindTheMainCamera) {
    Scene s;
    {
        LogCapture log;
        Object* lone = s.w.createObject("NoCamera");
        lone->addComponent<GradientBackground>();
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Must attach GradientBackground script to the camera"});
        EXPECT_EQ(s.w.find("Gradient Cam"), nullptr);
        // Destroyed, with a frame run after it, before the real camera is set up, so that the
        // failed attempt plays no part in what follows.
        s.w.destroy(lone);
        s.b.run(s.w, 1);
    }
    Camera* main = s.mainCamera();
    main->depth = 3;
    // Magenta at full strength, unlike the half red and half blue in the middle of the gradient.
    // If the main camera still cleared to its own colour, the last check would show it.
    main->backgroundColor = {1, 0, 1, 1};
    Object* camObject = &main->gameObject();
    camObject->setActive(false);
    auto* g = camObject->addComponent<GradientBackground>();
    // Layers go from 0 to 31, one bit each in a 32-bit mask, so 40 is brought down to 31 and the
    // mask becomes 1 << 31.
    g->gradientLayer = 40;
    g->topColor = {1, 0, 0, 1};
    g->bottomColor = {0, 0, 1, 1};
    camObject->setActive(true);
    EXPECT_EQ(g->gradientLayer, 31);
    Object* gc = s.w.find("Main Camera/Gradient Cam");
    Object* plane = s.w.find("Main Camera/Gradient Plane");
    ASSERT_TRUE(gc && plane);
    EXPECT_EQ(gc->tag, "FONDO_GRADIENTE");
    EXPECT_EQ(plane->tag, "FONDO_GRADIENTE");
    EXPECT_EQ(plane->layer, 31);
    // One less than the main camera's depth of 3, so the gradient is drawn first. The main camera
    // then clears depth alone and leaves the colours standing; its mask loses layer 31, so it does
    // not draw the plane itself.
    EXPECT_EQ(gc->getComponent<Camera>()->depth, 2);
    EXPECT_EQ(gc->getComponent<Camera>()->cullingMask, 1 << 31);
    EXPECT_EQ(main->cullingMask & (1 << 31), 0);
    EXPECT_EQ(main->clearFlags, CameraClearFlags::Depth);

    // Drawn: the gradient fills the picture from red at the top to blue at the bottom, behind a
    // sprite the main camera draws.
    const Image img = renderScene(s.w, 100, 200);
    // Row 0 is the top of the image, so row 2 should be almost pure red and row 197 almost pure
    // blue.
    const Color top = img.pixel(50, 2), bottom = img.pixel(50, 197), middle = img.pixel(50, 100);
    EXPECT_GT(top.r, 0.9f);
    EXPECT_LT(top.b, 0.1f);
    EXPECT_GT(bottom.b, 0.9f);
    EXPECT_LT(bottom.r, 0.1f);
    EXPECT_NEAR(middle.r, 0.5f, 0.05f);
    EXPECT_NE(middle, main->backgroundColor) << "the main camera clears only depth";
}

TEST(AutoStretchSprite, FillsTheViewWithOrWithoutItsShape) {
    Scene s;  // a 100 x 200 screen: the view is 5 x 10 units
    s.mainCamera();
    Object* o = s.w.createObject("Back");
    auto* sr = o->addComponent<SpriteRenderer>();
    auto sprite = std::make_shared<Sprite>();
    sprite->image = std::make_shared<Image>(20, 20, Color::white());
    sprite->rect = {0, 0, 20, 20};
    sprite->pixelsPerUnit = 10;  // 2 x 2 units: square, unlike the screen
    sr->sprite = sprite;
    auto* a = o->addComponent<AutoStretchSprite>();
    // The sprite measures 20 / 10 = 2 units a side and the view 5 x 10, so the scales are 5 / 2 =
    // 2.5 and 10 / 2 = 5. Keeping the shape takes the larger for both axes, and the sprite then
    // overhangs the sides.
    a->Resize(false);
    EXPECT_EQ(o->transform().localScale, (Vec3{2.5f, 5, 1})) << "fills the view exactly, distorted";
    a->Resize(true);
    EXPECT_EQ(o->transform().localScale, (Vec3{5, 5, 1})) << "keeps its shape, covering the taller side";
}

TEST(ManagerTexture, PicksAMaterialOnEachEnablingAndRefusesAnEmptyList) {
    Scene s;
    Object* o = s.w.createObject("Thing");
    auto* r = o->addComponent<MeshRenderer>();
    auto keep = std::make_shared<Material>();
    r->setMaterials({std::make_shared<Material>(), keep});
    o->setActive(false);
    auto* m = o->addComponent<ManagerTexture>();
    auto only = std::make_shared<Material>();
    // With a single material in the list the pick has one possible result, so the test needs no
    // seed. Only the first material of the renderer is replaced.
    m->mats = {only};
    for (int i = 0; i < 3; ++i) {
        o->setActive(true);
        EXPECT_EQ(r->sharedMaterial(), only);
        EXPECT_EQ(r->materials()[1], keep) << "the other materials stay";
        o->setActive(false);
    }
    LogCapture log;
    // An empty list offers nothing to pick from: the enabling logs one line and the renderer keeps
    // the material from the last round.
    m->mats.clear();
    o->setActive(true);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(r->sharedMaterial(), only);
}

TEST(DynamicGrid, CellsFromTheRectangleAndRefusesZeroCounts) {
    Scene s;
    Object* o = s.element({335, 535});
    auto* grid = o->addComponent<GridLayoutGroup>();
    auto* dg = o->addComponent<DynamicGrid>();
    dg->col = 2;
    dg->row = 4;
    s.b.run(s.w, 1);
    // Both sides leave the same 135 units outside the cells: 335 - 135 = 200 over 2 columns and
    // 535 - 135 = 400 over 4 rows, 100 each.
    EXPECT_EQ(grid->cellSize, (Vec2{100, 100}));
    LogCapture log;
    dg->col = 0;
    // Three frames with the same bad count, so a message repeated on each one would show up as
    // three lines.
    s.b.run(s.w, 3);
    EXPECT_EQ(log.lines().size(), 1u) << "logged once, not every frame";
    EXPECT_EQ(grid->cellSize, (Vec2{100, 100}));
}

}  // namespace
