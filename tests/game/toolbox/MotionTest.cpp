/*
 * Runs the movement components in small worlds stepped by hand and compares the positions they
 * reach with values worked out beforehand. Most tests build their objects, set the component's
 * fields, step a known amount of time and check the position in the scene. Components that read
 * their fields on enabling are configured while their object is off, then switched on. The frame
 * lengths of 0.25 and 0.125 s are exact in binary, so elapsed times add up without drift. The drag
 * tests also project scene points to the screen, to feed the pointer positions a user would
 * produce.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/geometry.h"
#include "engine/log.h"
#include "engine/physics/Physics3D.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "game/toolbox/AutoRotate.h"
#include "game/toolbox/ColectableMoveOne_3D.h"
#include "game/toolbox/DragDropScript.h"
#include "game/toolbox/GravityScript.h"
#include "game/toolbox/MoveFromAtoB.h"
#include "game/toolbox/MoveTranslate.h"

using namespace engine;
using namespace game;

namespace {

// Compares the position in the scene, not the local one, so objects under a parent are checked
// where they really stand. The axes are checked apart, so a failure names the one that is off.
void expectAt(const Object* o, Vec3 p, float tol = 1e-4f) {
    const Vec3 at = o->transform().position();
    EXPECT_NEAR(at.x, p.x, tol);
    EXPECT_NEAR(at.y, p.y, tol);
    EXPECT_NEAR(at.z, p.z, tol);
}

// Quarter-second frames: a second is four frames, with no rounding in the sums.
void seconds(World& w, float s) {
    // Adding 0.5 before the cast rounds to the nearest whole frame: 0.5 s gives 2.5, cut to 2
    // frames.
    for (int i = 0; i < static_cast<int>(s * 4 + 0.5f); ++i) w.step(0.25);
}

struct Mover {
    Object* object;
    Object* destination;
    MoveFromAtoB* move;
};

// Builds destination and mover with the mover off until its fields are set, because MoveFromAtoB
// takes its start position and works out its rate on enabling. Enabled earlier, it would do so
// without a destination.
Mover mover(World& w, Vec3 from, Vec3 to, bool usarTiempo, float tiempo, float velocidad) {
    Object* dest = w.createObject("B");
    dest->transform().localPosition = to;
    Object* o = w.createObject("A");
    o->transform().localPosition = from;
    o->setActive(false);
    auto* m = o->addComponent<MoveFromAtoB>();
    m->TransformDestino = dest;
    m->UsarTiempo = usarTiempo;
    m->Tiempo = tiempo;
    m->Velocidad = velocidad;
    o->setActive(true);
    return {o, dest, m};
}

TEST(MoveFromAtoB, ReachesTheDestinationInTimeOrAtASpeed) {
    struct Case {
        const char* what;
        bool usarTiempo;
        float tiempo, velocidad;
        Vec3 to;
    };
    const Case cases[] = {
        {"Tiempo 2", true, 2, 0, {4, 0, 0}},
        {"Velocidad 5 over 10 units", false, 0, 5, {0, 6, 8}},
    };
    for (const Case& c : cases) {
        World w;
        Mover m = mover(w, {0, 0, 0}, c.to, c.usarTiempo, c.tiempo, c.velocidad);
        // The rate is the share of the way covered per second: 1 / 2 for the time, and 5 / 10 for
        // the speed, as (0, 6, 8) lies 10 units away. It is known before the first step.
        EXPECT_NEAR(m.move->rate, 0.5f, 1e-6f) << c.what;
        seconds(w, 1);
        expectAt(m.object, c.to * 0.5f);
        seconds(w, 1);
        expectAt(m.object, c.to);
        // A third second after arrival: the movement stops at the destination and does not run
        // past it.
        seconds(w, 1);
        expectAt(m.object, c.to);
        // At rest once done: the destination moving on is not followed until the next enabling.
        m.destination->transform().localPosition = {-4, 0, 0};
        seconds(w, 1);
        expectAt(m.object, c.to);
        m.object->setActive(false);
        m.object->setActive(true);
        // Enabling again takes the current place as the new start, which is where the first trip
        // ended.
        EXPECT_EQ(m.move->startPos, c.to) << c.what;
    }
}

// The position is blended from the fixed start to wherever the destination is now, not from the
// current place. After 1 s the object is at (2, 0, 0); at 0.75 with the new destination it is at
// 0.75 * 8 = 6 on y, with nothing left of the earlier x.
TEST(MoveFromAtoB, FollowsAMovingDestination) {
    World w;
    Mover m = mover(w, {0, 0, 0}, {4, 0, 0}, true, 2, 0);
    seconds(w, 1);
    m.destination->transform().localPosition = {0, 8, 0};
    seconds(w, 0.5f);  // t = 0.75 of the way to the new place
    expectAt(m.object, {0, 6, 0});
    seconds(w, 0.5f);
    expectAt(m.object, {0, 8, 0});
}

// The three cases divide by zero in different ways: 1 / 0 and 5 / 0 are infinite, 0 / 0 is not a
// number. The last one would slip past a check for infinity alone.
TEST(MoveFromAtoB, RefusesARateThatIsNotFinite) {
    struct Case {
        const char* what;
        bool usarTiempo;
        float tiempo, velocidad;
        Vec3 to;
    };
    const Case cases[] = {
        {"Tiempo 0", true, 0, 0, {4, 0, 0}},
        {"destination at the start", false, 0, 5, {1, 1, 1}},
        {"destination at the start, Velocidad 0", false, 0, 0, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        World w;
        LogCapture cap;
        Mover m = mover(w, {1, 1, 1}, c.to, c.usarTiempo, c.tiempo, c.velocidad);
        EXPECT_EQ(
            Log::count("MoveFromAtoB: no finite rate (Tiempo 0, or the destination at the start); A does not move"), 1u)
            << c.what;
        // Two of the cases have the destination at the start, where standing still would prove
        // nothing. Moving it away afterwards shows that the object really stays at rest.
        m.destination->transform().localPosition = {9, 9, 9};
        seconds(w, 1);
        expectAt(m.object, {1, 1, 1});
    }
}

// Only x is mirrored; y and z keep their sign. In the last case the object is turned 90 degrees
// about z, so its own up points to the scene's -x and a speed of 1 on y ends at (-1, 0, 0).
TEST(MoveTranslate, MovesAlongItsOwnAxesWithXToTheLeft) {
    struct Case {
        Vec3 velocidades;
        Vec3 euler;
        Vec3 afterOneSecond;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
        {{0, 2, 3}, {0, 0, 0}, {0, 2, 3}},
        {{1, 0, 0}, {0, 90, 0}, {0, 0, 1}},  // turned about y, its left is the scene's +z
        {{0, 1, 0}, {0, 0, 90}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        World w;
        Object* o = w.createObject("o");
        o->transform().localRotation = Quat::euler(c.euler.x, c.euler.y, c.euler.z);
        o->addComponent<MoveTranslate>()->m_velocidades = c.velocidades;
        seconds(w, 1);
        expectAt(o, c.afterOneSecond);
    }
}

// At 90 degrees a second about z through (1, 0, 0), the object starts one unit to the right of the
// centre, is one unit above it after a second and one unit to its left after two. It turns itself
// by the same angle, hence the 90 in its own rotation.
TEST(AutoRotate, TurnsAboutTheAxisThroughTheSourcePoint) {
    World w;
    Object* centre = w.createObject("centre");
    centre->transform().localPosition = {1, 0, 0};
    Object* o = w.createObject("o");
    o->transform().localPosition = {2, 0, 0};
    auto* r = o->addComponent<AutoRotate>();
    r->sourcePoint = centre;
    r->speed = 90;
    r->rotation = {0, 0, 1};
    seconds(w, 1);
    expectAt(o, {1, 1, 0});
    EXPECT_NEAR(o->transform().eulerAngles().z, 90, 1e-2f);
    seconds(w, 1);
    expectAt(o, {0, 0, 0});
}

TEST(GravityScript, TurnsTowardsTheTargetAndFliesForward) {
    World w;
    Object* target = w.createObject("target");
    target->transform().localPosition = {10, 0, 0};
    Object* o = w.createObject("o");
    // Forward is +y while the target lies along +x, so the starting angle is 90 degrees. Up is +z,
    // which puts the turn in the xy plane.
    o->transform().localRotation = Quat::lookRotation({0, 1, 0}, {0, 0, 1});  // facing away, +y
    auto* g = o->addComponent<GravityScript>();
    g->target = target;
    auto angleToTarget = [&] {
        const Vec3 to = normalized(target->transform().position() - o->transform().position());
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives
        // not a number; the clamp prevents that.
        return std::acos(std::clamp(dot(o->transform().forward(), to), -1.0f, 1.0f)) * kRad2Deg;
    };
    float last = angleToTarget();
    EXPECT_NEAR(last, 90, 1e-3f);
    Vec3 before = o->transform().position();
    for (int i = 0; i < 8; ++i) {
        w.step(0.125);
        const Vec3 now = o->transform().position();
        // 7 units a second over 0.125 s are 0.875 units a frame. The distance holds while the
        // object turns, since it moves along its forward axis by the same amount in each frame.
        EXPECT_NEAR(Vec3::distance(before, now), 7 * 0.125f, 1e-4f);  // forward at TranslationSpeed
        EXPECT_NEAR(now.z, 0, 1e-4f);                                 // the orbit stays in the plane of the screen
        before = now;
    }
    EXPECT_LT(angleToTarget(), last - 20);
}

// The place is local: (1, 2, 3) under a parent at x = 10 is (11, 2, 3) in the scene. After 50
// steps of 0.02 s the coin has moved by kPush, which is thus its displacement in one second. The
// second round shows that nothing of the first one carries over.
TEST(ColectableMoveOne_3D, StartsEveryAppearanceFromItsPlaceWithItsPush) {
    World w;
    Object* parent = w.createObject("parent");
    parent->transform().localPosition = {10, 0, 0};
    Object* o = w.createObject("coin");
    o->transform().setParent(&parent->transform(), false);
    o->transform().localPosition = {1, 2, 3};
    o->setActive(false);
    o->addComponent<SphereCollider3D>();
    // Without gravity the push is the one thing that moves the coin, so the expected place is a
    // plain sum.
    o->addComponent<Rigidbody3D>()->useGravity = false;
    o->addComponent<ColectableMoveOne_3D>();
    for (int round = 0; round < 2; ++round) {
        o->setActive(true);
        for (int i = 0; i < 50; ++i) w.step(0.02);  // a second
        expectAt(o, Vec3{11, 2, 3} + ColectableMoveOne_3D::kPush, 1e-3f);
        // Moved off by hand before the disabling, so the check below can pass only if disabling
        // puts the coin back in its local place.
        o->transform().localPosition = {-5, -5, -5};  // knocked away
        o->setActive(false);
        EXPECT_EQ(o->transform().localPosition, (Vec3{1, 2, 3}));
    }
}

TEST(ColectableMoveOne_3D, WithoutARigidbodySaysSo) {
    World w;
    LogCapture cap;
    Object* o = w.createObject("coin");
    // The object is active, so adding the component enables it at once and the message is there
    // without a step.
    o->addComponent<ColectableMoveOne_3D>();
    EXPECT_EQ(Log::count("Error in ColectableMoveOne_3D.OnEnable: ColectableMoveOne_3D: coin has no Rigidbody3D"), 1u);
}

// A camera straight above the ground looking down: screen x is the scene's x, screen up its +z.
struct DragScene {
    World w;
    Camera* cam;
    Object* boxObj;
    DragDropScript* drag;
    DragScene() {
        Object* c = w.createObject("cam");
        c->tag = "MainCamera";
        c->transform().localPosition = {0, 10, 0};
        c->transform().localRotation = Quat::euler(90, 0, 0);
        cam = c->addComponent<Camera>();
        boxObj = w.createObject("box");
        boxObj->transform().localPosition = {1, 0, 2};
        boxObj->addComponent<BoxCollider3D>();
        drag = w.createObject("dragger")->addComponent<DragDropScript>();
    }
    Vec2 screenOf(Vec3 p) const {
        const Vec3 s = cam->worldToScreenPoint(p);
        return {s.x, s.y};
    }
    void frame(Vec2 at, int press) {  // 1 press, 0 hold or idle, -1 release
        w.input().mousePosition = at;
        if (press > 0) w.input().pressMouse(0);
        if (press < 0) w.input().releaseMouse(0);
        // The mouse state is set before the step and beginFrame() follows it, so the step sees the
        // press or release given in the same call.
        w.step();
        w.input().beginFrame();
    }
};

TEST(DragDropScript, DragsTheBoxLiftedAndDropsItOnRelease) {
    DragScene s;
    // Pressed a little off the box's centre: the offset is kept while it follows the pointer.
    s.frame(s.screenOf({1.2f, 0, 2.1f}), 1);
    EXPECT_TRUE(s.drag->isMouseDragging);
    EXPECT_EQ(s.drag->getTarget.get(), s.boxObj);
    // The press was at (1.2, 2.1) on the ground with the box at (1, 2), an offset of (-0.2, -0.1).
    // With the pointer at (-2.8, 0.1) the box belongs at (-3, 0), raised by kLift.
    s.frame(s.screenOf({-2.8f, 0, 0.1f}), 0);
    expectAt(s.boxObj, {-3, DragDropScript::kLift, 0}, 1e-3f);
    // Had the box still followed the pointer in the frame of the release, it would now be at x =
    // -1, z = 3.
    s.frame(s.screenOf({-0.8f, 0, 3.1f}), -1);  // released: stays where it was
    EXPECT_FALSE(s.drag->isMouseDragging);
    expectAt(s.boxObj, {-3, DragDropScript::kLift, 0}, 1e-3f);
    s.frame(s.screenOf({4, 0, 4}), 0);
    expectAt(s.boxObj, {-3, DragDropScript::kLift, 0}, 1e-3f);
}

TEST(DragDropScript, APressOnNothingOrOnTheIgnoredLayerStartsNoDrag) {
    DragScene s;
    s.frame(s.screenOf({-3, 0, -3}), 1);
    EXPECT_FALSE(s.drag->isMouseDragging);
    EXPECT_FALSE(s.drag->getTarget);
    // The first press has to be released, so that the next call counts as a new press and not as
    // the same one held.
    s.frame(s.screenOf({-3, 0, -3}), -1);
    s.boxObj->layer = kIgnoreRaycastLayer;
    // Aimed at the centre of the box, so its layer is the reason that no drag starts.
    s.frame(s.screenOf({1, 0, 2}), 1);
    EXPECT_FALSE(s.drag->isMouseDragging);
    s.frame(s.screenOf({0, 0, 0}), 0);
    expectAt(s.boxObj, {1, 0, 2});
}

}  // namespace
