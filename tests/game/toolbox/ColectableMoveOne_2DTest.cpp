// The 2D collectable: each appearance starts from the same local pose with the same push.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/World.h"
#include "game/toolbox/ColectableMoveOne_2D.h"

using engine::Vec3;
using game::ColectableMoveOne_2D;

namespace {

constexpr double kFrame = 1.0 / 60.0;

void run(engine::World& w, int frames) {
    for (int i = 0; i < frames; ++i) w.step(kFrame);
}

TEST(ColectableMoveOne_2D, KnockedAwayThenDisabledComesBackInPlaceMovingUp) {
    engine::World w;
    engine::Object* parent = w.createObject("Nivel");
    // The parent stands away from the origin so that local (1, 2) and world (11, 2) differ, and
    // mixing them up would fail the test.
    parent->transform().localPosition = {10, 0, 0};
    engine::Object* o = w.createObject("Moneda");
    // Built while inactive, so the pose and the body are in place when enabling stores the one and
    // pushes the other.
    o->setActive(false);
    o->transform().setParent(&parent->transform(), false);
    o->transform().localPosition = {1, 2, 0};
    o->transform().setLocalEulerAngles({0, 0, 30});
    auto* rb = o->addComponent<engine::Rigidbody2D>();
    // Gravity would otherwise change the upward speed of 1 that the distances below rely on.
    rb->gravityScale = 0;
    o->addComponent<engine::CircleCollider2D>();
    o->addComponent<ColectableMoveOne_2D>();
    o->setActive(true);
    // Checked before any step, so the push must come from enabling itself.
    EXPECT_EQ(rb->velocity(), (engine::Vec2{0, 1}));
    run(w, 60);
    EXPECT_NEAR(o->transform().localPosition.y, 3, 0.05f) << "one unit up in one second";

    rb->setVelocity({-8, 5});  // knocked away
    rb->body()->SetAngularVelocity(4);
    run(w, 30);
    o->setActive(false);
    // The pose is back as soon as the object is disabled, not at its next appearance.
    EXPECT_EQ(o->transform().localPosition, (Vec3{1, 2, 0}));
    EXPECT_EQ(o->transform().localRotation, engine::Quat::euler(0, 0, 30));

    o->setActive(true);
    EXPECT_EQ(rb->velocity(), (engine::Vec2{0, 1}));
    // Half a second at 1 unit per second from y 2 gives 2.5; speed left over from the knock would
    // show in x.
    run(w, 30);
    const Vec3 p = o->transform().localPosition;
    EXPECT_NEAR(p.x, 1, 1e-3f) << "the knock is gone";
    EXPECT_NEAR(p.y, 2.5f, 0.05f) << "from the stored place, up at 1 unit per second";
}

TEST(ColectableMoveOne_2D, WithoutABodyItSaysSo) {
    engine::LogCapture log;
    engine::Log::setQuiet(true);
    engine::World w;
    engine::Object* o = w.createObject("Moneda");
    // The object is already active, so adding the component is enough to enable it and no step is
    // needed.
    o->addComponent<ColectableMoveOne_2D>();
    EXPECT_EQ(engine::Log::count(
                  "Error in ColectableMoveOne_2D.OnEnable: ColectableMoveOne_2D: there is no Rigidbody2D on 'Moneda'"),
              1u);
    engine::Log::setQuiet(false);
}

}  // namespace
