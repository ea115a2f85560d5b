// The trigger watch on Box2D's trigger contacts: true from an entry to the next exit, uncounted.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/World.h"
#include "game/toolbox/checkColision.h"

using engine::Vec2;
using engine::Vec3;
using game::checkColision;

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Gate {
    engine::World w;
    checkColision* watch = nullptr;

    // A 1 x 3 trigger at the origin with no body of its own, watched.
    Gate() {
        engine::Object* gate = w.createObject("Puerta");
        auto* box = gate->addComponent<engine::BoxCollider2D>();
        box->size = {1, 3};
        box->isTrigger = true;
        box->applySettings();
        watch = gate->addComponent<checkColision>();
    }
    // A small ball floating at `at` with a constant velocity.
    void ball(const char* name, Vec3 at, Vec2 velocity) {
        engine::Object* o = w.createObject(name);
        o->transform().localPosition = at;
        auto* rb = o->addComponent<engine::Rigidbody2D>();
        rb->gravityScale = 0;
        rb->applySettings();
        rb->setVelocity(velocity);
        o->addComponent<engine::CircleCollider2D>()->radius = 0.25f;
    }
    void run(double seconds) {
        for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) w.step(kFrame);
    }
};

TEST(checkColision, TrueWhileAColliderStaysInsideAndFalseAfterItLeaves) {
    Gate g;
    g.ball("Bola", {-3, -1, 0}, {0, 0});
    g.run(0.2);
    EXPECT_FALSE(g.watch->isColision) << "nothing inside yet";
    Gate in;
    in.ball("Bola", {0, -1, 0}, {0, 0});
    in.run(0.2);
    EXPECT_TRUE(in.watch->isColision) << "a ball resting inside";
    in.run(2.0);
    EXPECT_TRUE(in.watch->isColision) << "still inside";

    Gate pass;
    pass.ball("Bola", {-3, -1, 0}, {6, 0});  // inside from about 0.33 s to 0.58 s
    pass.run(0.45);
    EXPECT_TRUE(pass.watch->isColision);
    pass.run(0.55);
    EXPECT_FALSE(pass.watch->isColision);
}

TEST(checkColision, DoesNotCountTheFirstExitClearsItWithAnotherStillInside) {
    Gate g;
    g.ball("Quieta", {0, 1, 0}, {0, 0});
    g.ball("Pasa", {-3, -1, 0}, {6, 0});
    g.run(0.45);
    EXPECT_TRUE(g.watch->isColision);
    g.run(0.55);
    EXPECT_FALSE(g.watch->isColision) << "one ball is still inside, but the exit of the other reads as empty";
}

}  // namespace
