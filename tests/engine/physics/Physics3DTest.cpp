/*
 * Checks 3D raycasts, rigid bodies, pointer events, camera view volumes and rotations against
 * values worked out by hand or by a simple formula. The tests build their own World, place objects
 * in it and then either query at once or advance it with step(). Raycast tests change transforms,
 * layers and enabled flags with no step in between, so the query itself has to notice the change.
 * Body tests set the Rigidbody3D up first, then step, and read the outcome back from the
 * transform, which the simulation writes.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/physics/Physics3D.h"
#include "engine/physics/PointerEvents.h"
#include "engine/render/Camera.h"
#include "engine/render/ViewVolume.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// The collider keeps its default size, a unit cube centred on the object. A box at z 5 therefore
// spans 4.5 to 5.5, and the expected hit distances below all subtract that half unit.
Object* box(World& w, const char* name, Vec3 at, int layer = 0) {
    Object* o = w.createObject(name);
    o->transform().localPosition = at;
    o->layer = layer;
    o->addComponent<BoxCollider3D>();
    return o;
}

TEST(Physics3D, RaycastHitsTheNearestBoxAndSkipsTheIgnoredLayer) {
    World w;
    Object* nearBox = box(w, "near", {0, 0, 5});
    Object* farBox = box(w, "far", {0, 0, 10});
    auto& physics = w.physics3D();
    const Ray ray{{0, 0, 0}, {0, 0, 1}};

    // The near box's front face is at 5 - 0.5 = 4.5, and its normal points back at the ray's
    // origin, hence z -1.
    auto hit = physics.raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), nearBox);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);

    // The default mask leaves this layer out, so the ray passes through the near box and stops at
    // the far one's face, 10 - 0.5 = 9.5.
    nearBox->layer = kIgnoreRaycastLayer;
    hit = physics.raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), farBox);
    EXPECT_NEAR(hit->distance, 9.5f, 1e-4f);
    // Asked for that layer alone, the ignored box is the only one seen.
    hit = physics.raycast(ray, kRaycastReach, 1 << kIgnoreRaycastLayer);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), nearBox);
    // Too short a ray, or a collider switched off, hits nothing.
    EXPECT_FALSE(physics.raycast(ray, 4.0f));
    // The near box is still on the ignored layer, so the far box was the last thing a default ray
    // could hit.
    farBox->getComponent<BoxCollider3D>()->setEnabled(false);
    EXPECT_FALSE(physics.raycast(ray));
}

// Many obstacles: every ray finds the nearest box across its path, as the boxes' own extents say.
TEST(Physics3D, RaycastAmongManyBoxesFindsTheNearestOnItsPath) {
    World w;
    // A fixed seed repeats the same scene on each run, so a failing index can be looked at again.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(-10, 10), deep(0, 20);
    std::vector<Object*> boxes;
    for (int i = 0; i < 200; ++i) boxes.push_back(box(w, "b", {across(rng), across(rng), deep(rng)}));
    auto& physics = w.physics3D();
    int hits = 0;
    for (int i = 0; i < 300; ++i) {
        // Boxes reach no further forward than z -0.5, so a ray starting at z -5 never begins
        // inside one.
        const Vec3 from{across(rng), across(rng), -5};
        const Object* nearest = nullptr;
        // margin is the smallest gap between the ray and the side planes of the boxes; best is the
        // distance to the nearest front face so far.
        float best = 1e9f, margin = 1e9f;
        for (const Object* b : boxes) {
            const Vec3 p = b->transform().position();
            const float dx = std::abs(p.x - from.x), dy = std::abs(p.y - from.y);
            // Taken for boxes the ray misses as well, because a near miss is as sensitive to
            // rounding as a near hit.
            margin = std::min({margin, std::abs(dx - 0.5f), std::abs(dy - 0.5f)});
            // A ray along +z meets a box only if both sideways offsets are below the half size.
            // For a box at z 3 the distance is 3 - 0.5 + 5 = 7.5.
            if (dx < 0.5f && dy < 0.5f && p.z - 0.5f - from.z < best) {
                best = p.z - 0.5f - from.z;
                nearest = b;
            }
        }
        if (margin < 1e-3f) continue;  // grazing an edge: either answer is fair
        const auto hit = physics.raycast({from, {0, 0, 1}});
        // This has to be an ASSERT: going on after a mismatch could dereference an empty hit or
        // compare with the untouched best of 1e9.
        ASSERT_EQ(hit.has_value(), nearest != nullptr) << i;
        if (!hit) continue;
        ++hits;
        EXPECT_EQ(hit->object.get(), nearest) << i;
        // Bullet finds the point on a convex shape by iteration, to about a hundredth.
        EXPECT_NEAR(hit->distance, best, 0.02f) << i;
    }
    // Keeps the test from passing with next to nothing compared. 200 unit squares scattered over a
    // 20 by 20 field cover well over a quarter of it, so far more than 20 of the 300 rays should
    // hit.
    EXPECT_GT(hits, 20);
}

TEST(Physics3D, RaycastFollowsMovedRotatedAndScaledColliders) {
    World w;
    Object* o = box(w, "box", {3, 0, 5});
    auto& physics = w.physics3D();
    // At x 3 the box spans 2.5 to 3.5, so a ray along x 0 misses until the box is moved into its
    // path.
    EXPECT_FALSE(physics.raycast({{0, 0, 0}, {0, 0, 1}}));
    o->transform().localPosition = {0, 0, 5};
    o->transform().localScale = {1, 1, 4};  // now spans z 3..7
    auto hit = physics.raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 3.0f, 1e-4f);
    // Turned 90 degrees about y, the long side lies along x: the front face is at z 4.5.
    o->transform().localRotation = Quat::euler(0, 90, 0);
    hit = physics.raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    // Bounds are axis-aligned in world space: the quarter turn makes the scaled size 1, 1, 4 into
    // 4, 1, 1, while the centre stays put.
    const Bounds b = o->getComponent<BoxCollider3D>()->bounds();
    EXPECT_NEAR(b.size.x, 4, 1e-3f);
    EXPECT_NEAR(b.size.z, 1, 1e-3f);
    EXPECT_NEAR(b.center.z, 5, 1e-4f);
}

TEST(Physics3D, SphereAndCapsuleBoundsAndHits) {
    World w;
    Object* s = w.createObject("sphere");
    s->transform().localPosition = {0, 0, 10};
    s->transform().localScale = {2, 1, 1};
    s->addComponent<SphereCollider3D>();  // radius 0.5 scaled by 2
    Object* c = w.createObject("capsule");
    c->transform().localPosition = {5, 0, 0};
    c->addComponent<CapsuleCollider3D>();  // radius 0.5, height 2
    // A sphere stays round under uneven scale by taking the largest factor: 0.5 * 2 = 1, so y
    // measures 2 although its own scale is 1. The ray then meets it at 10 - 1 = 9.
    const Bounds sb = s->getComponent<SphereCollider3D>()->bounds();
    EXPECT_NEAR(sb.size.x, 2, 1e-4f);
    EXPECT_NEAR(sb.size.y, 2, 1e-4f);
    // The capsule's height of 2 includes its round caps, so its top is at y 1, where the downward
    // ray below lands.
    const Bounds cb = c->getComponent<CapsuleCollider3D>()->bounds();
    EXPECT_NEAR(cb.size.y, 2, 1e-4f);
    EXPECT_NEAR(cb.size.x, 1, 1e-4f);
    auto hit = w.physics3D().raycast({{0, 0, 0}, {0, 0, 1}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), s);
    EXPECT_NEAR(hit->distance, 9, 1e-3f);
    hit = w.physics3D().raycast({{5, 10, 0}, {0, -1, 0}});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object.get(), c);
    EXPECT_NEAR(hit->point.y, 1, 1e-3f);
}

// One fixed step per frame: Bullet's integrator is semi-implicit Euler, so after n steps the
// velocity is -g n dt exactly and the drop is g dt^2 n (n + 1) / 2, which stays within g dt t / 2
// of the continuous curve g t^2 / 2.
TEST(Physics3D, FallingBodyFollowsTheAnalyticCurve) {
    World w;
    const float dt = w.clock().fixedDeltaTime, g = 9.81f;
    Object* o = w.createObject("ball");
    o->transform().localPosition = {1, 100, 2};
    o->addComponent<SphereCollider3D>();
    o->addComponent<Rigidbody3D>();
    auto* rb = o->getComponent<Rigidbody3D>();
    // Velocity is updated before position, so the first step already drops by g dt^2 and the
    // second by 2 g dt^2, 3 g dt^2 in all, as n (n + 1) / 2 gives for n = 2.
    for (int n = 1; n <= 100; ++n) {
        w.step(dt);
        const float t = n * dt;
        const float y = o->transform().position().y;
        ASSERT_NEAR(y, 100 - g * dt * dt * n * (n + 1) / 2, 1e-3f) << "step " << n;
        ASSERT_NEAR(y, 100 - g * t * t / 2, g * dt * t / 2 + 1e-3f) << "step " << n;
        ASSERT_NEAR(rb->velocity().y, -g * t, 1e-3f) << "step " << n;
    }
    EXPECT_NEAR(o->transform().position().x, 1, 1e-5f);
    EXPECT_NEAR(o->transform().position().z, 2, 1e-5f);
}

// A scene without 3D colliders leaves Bullet alone; the first body gets the gravity set before it.
TEST(Physics3D, BulletsWorldComesWithTheFirstColliderAndKeepsTheGravitySetBefore) {
    World w;
    const float dt = w.clock().fixedDeltaTime;
    Object* cam = w.createObject("camera");
    cam->addComponent<Camera>();
    // Stepping, casting a ray and setting gravity must all work with no simulation in existence,
    // and none of them may create one.
    for (int i = 0; i < 5; ++i) w.step(dt);
    EXPECT_FALSE(w.physics3D().raycast(Ray{{0, 0, -10}, {0, 0, 1}}));
    w.physics3D().setGravity({0, -2, 0});
    EXPECT_FALSE(w.physics3D().simulationMade());

    Object* o = w.createObject("ball");
    o->addComponent<SphereCollider3D>();
    auto* rb = o->addComponent<Rigidbody3D>();
    EXPECT_TRUE(w.physics3D().simulationMade());
    for (int n = 1; n <= 10; ++n) w.step(dt);
    EXPECT_NEAR(rb->velocity().y, -2 * 10 * dt, 1e-4f);
    // Ten steps at gravity 2 drop the ball by 2 * 55 * dt^2, which would be 0.044 at a step of
    // 0.02. A ray at y -0.2 still crosses its radius of 0.5.
    EXPECT_TRUE(w.physics3D().raycast(Ray{{0, -0.2f, -10}, {0, 0, 1}}));
}

TEST(Physics3D, BodySettings) {
    struct Case {
        const char* what;
        bool gravity;
        bool kinematic;
        float drag;
        Vec3 velocity;
        Vec3 expectedAfterOneSecond;
        float tolerance;
    };
    const Case cases[] = {
        {"no gravity keeps its velocity", false, false, 0, {2, 0, 0}, {2, 0, 0}, 1e-4f},
        {"kinematic stays where the scene puts it", true, true, 0, {2, 0, 0}, {0, 0, 0}, 1e-6f},
        // Bullet's damping keeps (1 - drag)^t of the velocity: 2 * 0.5^t covers 1 / ln 2 in a second.
        {"drag slows it", false, false, 0.5f, {2, 0, 0}, {1.4427f, 0, 0}, 0.02f},
    };
    // A new World per case keeps bodies from earlier cases out of the simulation.
    for (const Case& c : cases) {
        World w;
        Object* o = w.createObject("body");
        o->addComponent<BoxCollider3D>();
        auto* rb = o->addComponent<Rigidbody3D>();
        rb->useGravity = c.gravity;
        rb->isKinematic = c.kinematic;
        rb->drag = c.drag;
        rb->setVelocity(c.velocity);
        // 50 steps of 0.02 make the one second of the table, and the body starts at the origin, so
        // its position is the distance covered. Summing the drag case in such slices differs from
        // the integral by about 0.01, hence its wider tolerance.
        for (int i = 0; i < 50; ++i) w.step(0.02);
        const Vec3 p = o->transform().position();
        EXPECT_NEAR(p.x, c.expectedAfterOneSecond.x, c.tolerance) << c.what;
        EXPECT_NEAR(p.y, c.expectedAfterOneSecond.y, c.tolerance) << c.what;
    }
}

TEST(Physics3D, BodyMovedByTheSceneGoesOnFromThere) {
    World w;
    Object* o = w.createObject("body");
    o->addComponent<SphereCollider3D>();
    auto* rb = o->addComponent<Rigidbody3D>();
    rb->useGravity = false;
    rb->setVelocity({0, 1, 0});
    for (int i = 0; i < 10; ++i) w.step(0.02);
    EXPECT_NEAR(o->transform().position().y, 0.2f, 1e-4f);
    // The step must start from this new place and keep the velocity: y becomes 0 + 1 * 0.02. If
    // the simulation wrote its own pose back instead, x would return to 0 and y would be 0.22.
    o->transform().localPosition = {5, 0, 0};
    w.step(0.02);
    EXPECT_NEAR(o->transform().position().x, 5, 1e-4f);
    EXPECT_NEAR(o->transform().position().y, 0.02f, 1e-4f);
}

// Keeps the calls in the order they arrive, so one comparison catches missing, extra and misplaced
// events.
class PointerLog : public Behaviour<PointerLog>, public PointerHandler {
public:
    static constexpr const char* kTypeName = "PointerLog";
    std::vector<std::string> events;
    void onPointerDown() override { events.push_back("down"); }
    void onPointerDrag() override { events.push_back("drag"); }
    void onPointerUp() override { events.push_back("up"); }
};

TEST(Physics3D, PointerEventsReachTheColliderUnderThePointer) {
    World w;
    Object* cam = w.createObject("cam");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    cam->addComponent<Camera>();
    Object* target = box(w, "target", {0, 0, 0});
    auto* log = target->addComponent<PointerLog>();
    Object* other = box(w, "other", {3, 0, 0});
    auto* otherLog = other->addComponent<PointerLog>();

    // Input is set before step() so that this frame sees it. beginFrame() comes afterwards to end
    // the press or release, so a following call with 0 counts as held or idle, not as a new press.
    auto frame = [&](Vec2 at, int press) {  // press: 1 down, 0 held or idle, -1 up
        auto& in = w.input();
        in.mousePosition = at;
        if (press > 0) in.pressMouse(0);
        if (press < 0) in.releaseMouse(0);
        w.step();
        in.beginFrame();
    };
    const Vec2 centre{270, 480};
    // The pressed frame gives only "down" and the released frame only "up"; the two held frames
    // between them give one "drag" each.
    frame(centre, 1);
    frame({500, 900}, 0);  // the drag goes on wherever the pointer goes
    frame({500, 900}, 0);
    frame({500, 900}, -1);
    frame(centre, 0);  // neither pressed nor held: nothing
    EXPECT_EQ(log->events, (std::vector<std::string>{"down", "drag", "drag", "up"}));
    EXPECT_TRUE(otherLog->events.empty());

    // A press on nothing, or on an object on the ignored layer, tells no one.
    log->events.clear();
    // With no object taken at the press, the release has nobody to tell either.
    frame({20, 20}, 1);
    frame({20, 20}, -1);
    target->layer = kIgnoreRaycastLayer;
    frame(centre, 1);
    frame(centre, -1);
    EXPECT_TRUE(log->events.empty());
}

TEST(ViewVolume, OrthographicPlanesCornersAndRays) {
    World w;
    Object* o = w.createObject("cam");
    o->transform().localPosition = {1, 2, -10};
    auto* cam = o->addComponent<Camera>();
    cam->orthographicSize = 5;
    cam->nearClipPlane = 1;
    cam->farClipPlane = 21;
    w.screen().width = 1000;
    w.screen().height = 500;  // half width 10
    // The half height is 5 and the half width 5 * 1000 / 500 = 10. Around the camera at {1, 2,
    // -10} the volume spans x -9 to 11, y -3 to 7 and z -9 to 11.
    const auto planes = viewVolumePlanes(*cam);
    // The order is left, right, bottom, top, near, far. Normals point inwards, so a positive
    // distance means the inner side.
    const Vec3 expectedNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vec3 onPlane[6] = {{-9, 2, 0}, {11, 2, 0}, {1, -3, 0}, {1, 7, 0}, {1, 2, -9}, {1, 2, 11}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(dot(planes[i].normal, expectedNormals[i]), 1, 1e-5f) << i;
        EXPECT_NEAR(planes[i].distanceToPoint(onPlane[i]), 0, 1e-4f) << i;
        EXPECT_GT(planes[i].distanceToPoint({1, 2, 0}), 0) << i;
    }
    // These corners are relative to the camera: the left edge is at -10, not at the world's -9,
    // and z is the distance asked for.
    const auto far = frustumCorners(*cam, {0, 0, 1, 1}, 21);
    EXPECT_NEAR(far[0].x, -10, 1e-4f);
    EXPECT_NEAR(far[1].y, 5, 1e-4f);
    EXPECT_NEAR(far[2].z, 21, 1e-4f);
    EXPECT_NEAR(far[3].x, 10, 1e-4f);
    // Pixel 750 of 1000 is halfway from the centre to the right edge: 1 + 0.5 * 10 = 6. The ray
    // starts on the near plane, at -10 + 1 = -9.
    const Ray r = screenPointToRay(*cam, {750, 250});
    EXPECT_NEAR(r.origin.x, 6, 1e-4f);
    EXPECT_NEAR(r.origin.z, -9, 1e-4f);
    EXPECT_NEAR(r.direction.z, 1, 1e-5f);
    // A box 2 wide at x 10.5 spans 9.5 to 11.5 and crosses the right plane at 11. At 12.5 it
    // starts at 11.5, wholly outside.
    EXPECT_TRUE(boxTouchesPlanes(planes.data(), 6, {{10.5f, 2, 0}, {2, 2, 2}}));
    EXPECT_FALSE(boxTouchesPlanes(planes.data(), 6, {{12.5f, 2, 0}, {2, 2, 2}}));
}

TEST(ViewVolume, PerspectiveCornersWidenWithDistance) {
    World w;
    Object* o = w.createObject("cam");
    auto* cam = o->addComponent<Camera>();
    cam->orthographic = false;
    cam->fieldOfView = 90;
    cam->nearClipPlane = 1;
    cam->farClipPlane = 10;
    w.screen().width = w.screen().height = 100;
    // At 90 degrees the half height equals the distance, and the square screen makes the width the
    // same. Corner 0 is on the near plane at 1, corner 6 on the far plane at 10.
    const auto c = viewVolumeCorners(*cam);
    EXPECT_NEAR(c[0].x, -1, 1e-4f);
    EXPECT_NEAR(c[6].y, 10, 1e-3f);
    const auto planes = viewVolumePlanes(*cam);
    // The left plane leans out at 45 degrees.
    EXPECT_NEAR(planes[0].normal.x, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(planes[0].normal.z, std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(planes[0].distance, 0, 1e-4f);
}

TEST(Rotations, EulerAnglesRoundTripAndRotateAroundAPoint) {
    // The angles lie in the range eulerAngles() reports, so 350 has to come back as 350 and not as
    // -10. The x angles also stay short of straight up or down, where y and z can no longer be
    // told apart.
    const Vec3 angles[] = {{30, 45, 10}, {0, 270, 0}, {80, 10, 350}, {350, 0, 0}};
    for (Vec3 a : angles) {
        const Vec3 back = Quat::euler(a.x, a.y, a.z).eulerAngles();
        EXPECT_NEAR(back.x, a.x, 1e-3f);
        EXPECT_NEAR(back.y, a.y, 1e-3f);
        EXPECT_NEAR(back.z, a.z, 1e-3f);
    }
    World w;
    Object* o = w.createObject("o");
    o->transform().localPosition = {3, 5, 0};
    // The offset from the pivot is {1, 5, 0}. A quarter turn about y takes +x to -z, giving {0, 5,
    // -1} and so the place {2, 5, -1}; the object itself turns by 90 as well.
    o->transform().rotateAround({2, 0, 0}, {0, 1, 0}, 90);
    const Vec3 p = o->transform().position();
    EXPECT_NEAR(p.x, 2, 1e-5f);
    EXPECT_NEAR(p.y, 5, 1e-5f);
    EXPECT_NEAR(p.z, -1, 1e-5f);
    EXPECT_NEAR(o->transform().eulerAngles().y, 90, 1e-3f);
    o->transform().setEulerAngles({20, 0, 0});
    // A positive x angle tips the forward direction down, hence the minus sign.
    EXPECT_NEAR(o->transform().forward().y, -std::sin(20 * kDeg2Rad), 1e-5f);
    const Quat look = Quat::lookRotation({1, 0, 0});
    EXPECT_NEAR((look * Vec3{0, 0, 1}).x, 1, 1e-5f);
    EXPECT_NEAR((look * Vec3{0, 1, 0}).y, 1, 1e-5f);
}

}  // namespace
