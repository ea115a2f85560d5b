/*
 * Checks the camera helpers by placing cameras and objects at round numbers and comparing the
 * results with values worked out by hand. Each test builds its own world and sets the screen size
 * first where the aspect ratio matters. The static helpers are called directly, while the
 * components are driven by stepping the world and then read through transforms, public fields,
 * debug lines or the log. The debug overlay switch is not tied to a world, so the test that turns
 * it on turns it off again.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugDraw.h"
#include "engine/scene/World.h"
#include "game/toolbox/CameraDrag.h"
#include "game/toolbox/CameraFollow.h"
#include "game/toolbox/FrustumViewer_V1.h"
#include "game/toolbox/FrustumViewer_V2.h"
#include "game/toolbox/FrustumViewer_V3.h"
#include "game/toolbox/HorizontalFOVLock.h"
#include "game/toolbox/PSBoundariesPerspective.h"
#include "game/toolbox/Util.h"
#include "game/toolbox/visibleInCamera.h"

using namespace engine;
using namespace game;

namespace {

void expectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The camera stays at the origin with no rotation until a test moves it. At 90 degrees on a square
// screen the view reaches as far sideways and up as it is deep, since tan 45 is 1, which keeps the
// expected corners whole numbers.
Camera* perspective(World& w, float fov, float nearClip, float farClip) {
    Object* o = w.createObject("cam");
    auto* cam = o->addComponent<Camera>();
    cam->orthographic = false;
    cam->fieldOfView = fov;
    cam->nearClipPlane = nearClip;
    cam->farClipPlane = farClip;
    return cam;
}

TEST(FrustumViewer_V1, PointsOnTheSideEdgesOfTheViewVolume) {
    World w;
    w.screen().width = w.screen().height = 100;
    Camera* cam = perspective(w, 90, 1, 10);  // near corners at +-1, far at +-10
    cam->transform().localPosition = {5, 0, 0};
    struct Case {
        int esquina;
        float posicion;
        Vec3 expected;
    };
    // Position 0 is the near end of an edge and 1 the far end, and values outside that range are
    // held to it: 2 gives the far corner, -1 the near one. Edge 1 at 0.5 lies midway between (6,
    // -1, 1) and (15, -10, 10), so (10.5, -5.5, 5.5). Indexes 4 and 5 run along the middles of the
    // left and right sides; -1 and 6 give the zero point.
    const Case cases[] = {
        {0, 0, {4, -1, 1}},
        {0, 2, {-5, -10, 10}},
        {0, -1, {4, -1, 1}},
        {2, 1, {15, 10, 10}},
        {1, 0.5f, {10.5f, -5.5f, 5.5f}},
        {4, 0, {4, 0, 1}},
        {5, 1, {15, 0, 10}},
        {6, 0.5f, {0, 0, 0}},
        {-1, 0.5f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.esquina);
        expectNear(FrustumViewer_V1::GetPointFrustumCamera(*cam, c.esquina, c.posicion), c.expected);
    }
}

TEST(FrustumViewer_V1, ParallelPlanesGiveTheZeroPointAndALogLine) {
    LogCapture cap;
    // The first two planes share a normal but lie at different distances, so they never meet
    // whatever the third one is.
    const Plane a{{1, 0, 0}, 1}, b{{1, 0, 0}, -1}, c{{0, 1, 0}, 0};
    EXPECT_EQ(FrustumViewer_V1::Plane3Intersect(a, b, c), Vec3{});
    EXPECT_EQ(Log::count("FrustumViewer_V1: the planes have no single common point"), 1u);
    // The number after the normal is added, not subtracted: x - 2 = 0 gives x = 2, and z + 4 = 0
    // gives z = -4.
    expectNear(FrustumViewer_V1::Plane3Intersect({{1, 0, 0}, -2}, {{0, 1, 0}, -3}, {{0, 0, 1}, 4}), {2, 3, -4});
}

// The lines a viewer drew in the last frame, of one colour.
std::vector<Debug::Line> linesOf(World& w, Color c) {
    // The lines are copied in the order of the world's list, so a test can pick one out by index
    // and keep it across a later step.
    std::vector<Debug::Line> out;
    for (const Debug::Line& l : Debug::lines(w))
        if (l.color == c) out.push_back(l);
    return out;
}

// Either end may come first, so a test does not depend on the direction in which a viewer draws.
bool joins(const Debug::Line& l, Vec3 a, Vec3 b) {
    auto same = [](Vec3 p, Vec3 q) { return (p - q).magnitude() < 1e-3f; };
    return (same(l.start, a) && same(l.end, b)) || (same(l.start, b) && same(l.end, a));
}

TEST(FrustumViewer, TheViewersDrawTheViewVolumeAsDebugLines) {
    World w;
    w.screen().width = w.screen().height = 100;
    Camera* cam = perspective(w, 90, 1, 10);  // near corners at +-1, far at +-10
    cam->transform().localPosition = {5, 0, 0};
    Object& o = cam->gameObject();
    o.addComponent<FrustumViewer_V1>();
    o.addComponent<FrustumViewer_V3>();
    o.addComponent<FrustumViewer_V2>();
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1}, cyan{0, 1, 1, 1};

    Debug::setOverlayEnabled(false);
    w.step(0.02);
    // V1: four near edges, four far edges, four side edges, the middles of the left and right.
    const auto near = linesOf(w, red), sides = linesOf(w, green);
    ASSERT_EQ(near.size(), 4u);
    ASSERT_EQ(sides.size(), 4u);
    EXPECT_TRUE(joins(near[0], {4, -1, 1}, {6, -1, 1}));
    EXPECT_TRUE(joins(sides[2], {6, 1, 1}, {15, 10, 10}));
    EXPECT_EQ(linesOf(w, cyan).size(), 1u);  // V2 draws nothing while the overlay is off
    EXPECT_TRUE(joins(linesOf(w, cyan)[0], {6, 0, 1}, {15, 0, 10}));
    // V1's four far edges and V3's four rays to the far corners.
    const auto far = linesOf(w, blue);
    ASSERT_EQ(far.size(), 8u);
    // A ray starts at the camera's position, (5, 0, 0), while V1's blue edges run from one far
    // corner to another, so those cannot add to this count.
    int rays = 0;
    for (const Vec3 corner : {Vec3{-5, -10, 10}, Vec3{-5, 10, 10}, Vec3{15, 10, 10}, Vec3{15, -10, 10}})
        for (const auto& l : far) rays += joins(l, {5, 0, 0}, corner);
    EXPECT_EQ(rays, 4);
    // The time left equals the step just taken.
    EXPECT_NEAR(Debug::lines(w).front().until - w.clock().time, 0.02, 1e-4);  // V1's last this frame

    Debug::setOverlayEnabled(true);
    w.step(0.02);
    Debug::setOverlayEnabled(false);
    // V2 outlines the same volume from the field of view, clip distances and aspect: a side
    // edge and a far edge, which V1 draws in other colours.
    int found = 0;
    // V1's own cyan line is in this list too, but it runs at height 0 and matches neither edge.
    for (const auto& l : linesOf(w, cyan))
        found += joins(l, {4, -1, 1}, {-5, -10, 10}) + joins(l, {-5, 10, 10}, {15, 10, 10});
    EXPECT_EQ(found, 2);
}

TEST(HorizontalFOVLock, SetsTheVerticalFieldOfViewOnce) {
    struct Case {
        int width, height;
        float expected;
    };
    // The 60 degrees are kept as the horizontal angle: tan 30 divided by 16/9 is 0.3248, whose
    // arctangent doubled is 35.98. A square screen leaves 60 as it is.
    for (const Case c : {Case{1920, 1080, 35.98f}, Case{800, 800, 60}}) {
        World w;
        w.screen().width = c.width;
        w.screen().height = c.height;
        Object* o = w.createObject("cam");
        // The object stays inactive until it has both components, so the lock finds the camera
        // when activation runs it.
        o->setActive(false);
        o->addComponent<Camera>();
        o->addComponent<HorizontalFOVLock>();
        o->setActive(true);
        EXPECT_NEAR(o->getComponent<Camera>()->fieldOfView, c.expected, 0.01f);
        w.screen().width = 100;  // not followed
        w.step();
        EXPECT_NEAR(o->getComponent<Camera>()->fieldOfView, c.expected, 0.01f);
    }
}

TEST(Util, OrthographicBoundsOfTheExampleCamera) {
    World w;
    w.screen().width = 1920;
    w.screen().height = 1080;
    Object* o = w.createObject("cam");
    o->transform().localPosition = {1, 2, -10};
    auto* cam = o->addComponent<Camera>();
    cam->orthographicSize = 5;
    // The height is twice the orthographic size, 10, and the width is 10 * 1920 / 1080 = 17.78.
    // The box is flat and centred on the camera itself, z included.
    const Bounds b = Util::OrthographicBounds(*cam);
    expectNear(b.center, {1, 2, -10});
    expectNear(b.size, {17.78f, 10, 0}, 0.005f);
}

TEST(visibleInCamera, ABoxInsideOrAcrossTheVolumeIsVisible) {
    World w;
    w.screen().width = w.screen().height = 100;
    Camera* cam = perspective(w, 90, 1, 10);
    struct Case {
        Vec3 at;
        bool visible;
    };
    // The numbers suit a box one unit wide. At x 5.4 its near side is at 4.9, inside the half
    // width of 5 at that depth; at 6.6 it starts at 6.1, outside even the 5.5 at its back face. At
    // z 10.4 the front face, 9.9, is still short of the far plane at 10; at z 11 it is not.
    const Case cases[] = {{{0, 0, 5}, true},   {{5.4f, 0, 5}, true},  {{6.6f, 0, 5}, false},
                          {{0, 0, -2}, false}, {{0, 0, 10.4f}, true}, {{0, 0, 11}, false}};
    for (const Case& c : cases) {
        Object* o = w.createObject("box");
        o->transform().localPosition = c.at;
        auto* col = o->addComponent<BoxCollider3D>();
        EXPECT_EQ(visibleInCamera::isVisible(*cam, *col), c.visible) << c.at.x << " " << c.at.z;
        w.destroy(o);
        w.step();
    }
}

TEST(PSBoundariesPerspective, HoldsTheObjectWithinTheScreenBounds) {
    World w;
    LogCapture cap;
    w.screen().width = 1600;
    w.screen().height = 900;
    Object* c = w.createObject("cam");
    c->transform().localPosition = {0, 0, -10};
    auto* cam = c->addComponent<Camera>();
    cam->orthographicSize = 4.5f;  // the top-right corner is at (8, 4.5)
    Object* o = w.createObject("ship");
    o->transform().localPosition = {10, 1, 3};
    auto* b = o->addComponent<PSBoundariesPerspective>();
    b->MainCamera = cam;
    // The first step works out the bounds and logs them. Later steps must leave the field alone,
    // or the values written by hand below would be lost.
    w.step();
    EXPECT_NEAR(b->screenBounds.x, 8, 1e-4f);
    EXPECT_NEAR(b->screenBounds.y, 4.5f, 1e-4f);
    EXPECT_TRUE(Log::contains("(8.00, 4.50)"));
    // Positive bounds hold every x at 8 or beyond, as the rule is written: the camera in the
    // scenes stands at a negative z, which gives negative bounds.
    b->screenBounds = {-8, -4.5f};
    // With negative bounds x is held within -8 to 8 and y within -4.5 to 4.5. The z of each case
    // passes through unchanged.
    const Vec3 cases[][2] = {{{10, 1, 3}, {8, 1, 3}}, {{-9, -7, 0}, {-8, -4.5f, 0}}, {{2, 3, 1}, {2, 3, 1}}};
    for (const auto& c2 : cases) {
        o->transform().localPosition = c2[0];
        w.step();
        expectNear(o->transform().position(), c2[1]);
    }
}

TEST(CameraFollow, FollowsTheTargetAlongX) {
    World w;
    Object* t = w.createObject("target");
    Object* c = w.createObject("cam");
    c->transform().localPosition = {0, 3, -10};
    auto* f = c->addComponent<CameraFollow>();
    f->target = t;
    f->xOffset = 2;
    // Only x counts: 5 + 2 = 7. The target's y and z are set to 9 so that copying them by mistake
    // would show.
    t->transform().localPosition = {5, 9, 9};
    w.step();
    expectNear(c->transform().position(), {7, 3, -10});
}

// The main camera in the preset place, a collider under the centre of the screen to drag on.
struct DragScene {
    World w;
    Object* cam;
    DragScene() {
        w.screen().width = 540;
        w.screen().height = 960;
        cam = w.createObject("cam");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {-7, 10, -7};
        cam->transform().setEulerAngles({40, 45, 0});
        cam->addComponent<Camera>();
        Object* pad = w.createObject("pad");
        // The pad sits five units along the view direction and is turned like the camera, so the
        // middle of the screen, (270, 480), falls on its face.
        pad->transform().localPosition = cam->transform().position() + cam->transform().forward() * 5;
        pad->transform().localRotation = cam->transform().rotation();
        pad->transform().localScale = {2, 2, 0.1f};
        pad->addComponent<BoxCollider3D>();
        // The drag component sits on the pad that is pressed, yet the object it moves is the
        // camera.
        pad->addComponent<CameraDrag>();
    }
    // A press of 1 pushes the button, -1 lets it go and 0 leaves it as it is. Input is set before
    // the step and beginFrame comes after it, so the step sees the change.
    void frame(Vec2 at, int press) {
        w.input().mousePosition = at;
        if (press > 0) w.input().pressMouse(0);
        if (press < 0) w.input().releaseMouse(0);
        w.step();
        w.input().beginFrame();
    }
    float angle() const { return cam->transform().eulerAngles().x; }
    float height() const { return cam->transform().position().y; }
};

TEST(CameraDrag, TiltsOneDegreeAndMovesPointFourPerFrameAgainstTheDrag) {
    for (float direction : {1.0f, -1.0f}) {
        DragScene s;
        s.frame({270, 480}, 1);
        s.frame({270, 480 + direction * 40}, 0);  // 4% of the height: inside the dead zone
        EXPECT_NEAR(s.angle(), 40, 1e-3f);
        // 100 of 960 pixels is about 10% and beyond the dead zone. The pointer then stays still,
        // so the drag is measured from where the press began and not from the last frame.
        for (int i = 1; i <= 3; ++i) {
            s.frame({270, 480 + direction * 100}, 0);  // held beyond it: goes on every frame
            EXPECT_NEAR(s.angle(), 40 - direction * i, 1e-2f) << direction;
            EXPECT_NEAR(s.height(), 10 - direction * 0.4f * i, 1e-3f) << direction;
        }
        // The expected angle stays at three steps, so the frame of the release must not tilt the
        // camera either.
        s.frame({270, 480 + direction * 100}, -1);
        s.frame({270, 480 + direction * 100}, 0);  // released: nothing more
        EXPECT_NEAR(s.angle(), 40 - direction * 3, 1e-2f);
    }
}

TEST(CameraDrag, SnapsAtTheLimits) {
    struct Case {
        float direction;
        Vec3 euler, position;
    };
    // The limit sets the position outright: 14 steps of 0.4 down from 10 would give 4.4 at 26
    // degrees, but 6.4 is expected. Likewise nine steps up would give 13.6, not 15.8.
    for (const Case c : {Case{1, {26, 45, 0}, {-7, 6.4f, -7}}, Case{-1, {49, 45, 0}, {-7, 15.8f, -7}}}) {
        DragScene s;
        s.frame({270, 480}, 1);
        int snaps = 0;
        for (int i = 0; i < 40; ++i) {
            s.frame({270, 480 + c.direction * 200}, 0);
            ASSERT_GE(s.angle(), 25);
            ASSERT_LT(s.angle(), 50);
            const Vec3 e = s.cam->transform().eulerAngles(), p = s.cam->transform().position();
            // Angles and position must match in the same frame, so a frame one step past the limit
            // is not counted. Some 14 of the 40 frames go on reaching the upper case's limit, and
            // every other one of the remaining 26 gives about 13 snaps, hence the floor of 10
            // below.
            if (std::abs(e.x - c.euler.x) < 1e-2f && std::abs(e.y - c.euler.y) < 1e-2f &&
                Vec3::distance(p, c.position) < 1e-3f)
                ++snaps;
        }
        // Held at the limit, it tilts one more step and snaps back again, every other frame.
        EXPECT_GE(snaps, 10) << c.direction;
    }
}

}  // namespace
