// 2D physics through our components: Box2D's motion against the closed-form curve, pose
// write-back and moves by code, triggers, deactivation and destruction, the scene's gravity.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Counts the trigger contacts reported to its object and whom they were with.
class TriggerLog : public Behaviour<TriggerLog>, public TriggerListener2D {
public:
    static constexpr const char* kTypeName = "TriggerLog";
    int enters = 0, exits = 0;
    std::string lastOther;
    void onTriggerEnter2D(Collider2D& other) override {
        ++enters;
        lastOther = other.gameObject().name;
    }
    void onTriggerExit2D(Collider2D& other) override {
        ++exits;
        lastOther = other.gameObject().name;
    }
};

Rigidbody2D* body(World& w, const std::string& name, Vec3 at, Vec2 velocity) {
    Object* o = w.createObject(name);
    o->transform().localPosition = at;
    auto* rb = o->addComponent<Rigidbody2D>();
    rb->setVelocity(velocity);
    return rb;
}

void run(World& w, double seconds) {
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) w.step(kFrame);
}

// Under gravity g and a linear drag c, dv/dt = g - c v: v(t) = g/c + (v0 - g/c) e^(-ct), and the
// place is its integral.
TEST(Physics2D, BodyUnderGravityAndDragFollowsTheClosedFormCurve) {
    struct Case {
        float drag, gravityScale;
        Vec2 v0;
    };
    for (Case k : {Case{0, 1, {3, 4}}, Case{0.8f, 1, {3, 4}}, Case{2.5f, 1, {-6, 10}}, Case{0.5f, 0, {2, -1}},
                   Case{0, 2, {0, 0}}}) {
        SCOPED_TRACE("drag " + std::to_string(k.drag) + " gravity scale " + std::to_string(k.gravityScale));
        World w;
        Rigidbody2D* rb = body(w, "Ball", {1, 2, 0.5f}, k.v0);
        rb->linearDrag = k.drag;
        rb->gravityScale = k.gravityScale;
        rb->applySettings();
        const float g = -9.81f * k.gravityScale, c = k.drag;
        for (double t = 0.5; t <= 2.0 + 1e-9; t += 0.5) {
            run(w, 0.5);
            const double T = w.clock().fixedTime;  // the physics has stepped this far
            auto along = [&](double v0, double acc) {
                if (c == 0) return v0 * T + 0.5 * acc * T * T;
                const double decay = (1 - std::exp(-c * T)) / c;
                return acc / c * T + (v0 - acc / c) * decay;
            };
            auto speed = [&](double v0, double acc) {
                return c == 0 ? v0 + acc * T : acc / c + (v0 - acc / c) * std::exp(-c * T);
            };
            const Vec3 p = rb->transform().position();
            const double ex = 1 + along(k.v0.x, 0), ey = 2 + along(k.v0.y, g);
            // Semi-implicit Euler trails by about half a step's motion (g h t / 2 in free fall).
            const double tolerance = 0.01 + 0.6 * 0.02 * (std::abs(k.v0.x) + std::abs(k.v0.y) + std::abs(g) * T);
            EXPECT_NEAR(p.x, ex, tolerance) << "at " << T << " s";
            EXPECT_NEAR(p.y, ey, tolerance) << "at " << T << " s";
            EXPECT_FLOAT_EQ(p.z, 0.5f) << "the body keeps its depth";
            EXPECT_NEAR(rb->velocity().x, speed(k.v0.x, 0), 0.02 * std::abs(k.v0.x) + 0.01);
            EXPECT_NEAR(rb->velocity().y, speed(k.v0.y, g), 0.02 * (std::abs(k.v0.y) + std::abs(g) * T) + 0.01);
        }
    }
}

TEST(Physics2D, FixedStepsRunAtFiftyHertzAndStopWithGameTime) {
    World w;
    Rigidbody2D* rb = body(w, "Ball", {0, 0, 0}, {1, 0});
    rb->gravityScale = 0;
    rb->applySettings();
    run(w, 1.0);
    EXPECT_NEAR(w.clock().fixedTime, 1.0, 1e-6);
    EXPECT_NEAR(rb->transform().position().x, 1.0f, 1e-3f);
    w.clock().timeScale = 0;
    run(w, 1.0);
    EXPECT_NEAR(rb->transform().position().x, 1.0f, 1e-3f) << "paused game time holds the bodies";
}

TEST(Physics2D, ATransformMovedByCodeTakesItsBodyAlong) {
    World w;
    Rigidbody2D* rb = body(w, "Ball", {0, 0, 0}, {0, 0});
    rb->gravityScale = 0;
    rb->applySettings();
    run(w, 0.1);
    rb->transform().setPosition({5, -3, 0});
    rb->setVelocity({1, 0});
    run(w, 0.5);
    EXPECT_NEAR(rb->position().x, 5.5f, 0.03f);
    EXPECT_NEAR(rb->position().y, -3.0f, 1e-4f);
    EXPECT_NEAR(rb->transform().position().x, rb->position().x, 1e-5f);
}

TEST(Physics2D, TriggersReportEnterAndExitOnceEachToBothSides) {
    World w;
    Object* gate = w.createObject("Gate");
    auto* box = gate->addComponent<BoxCollider2D>();  // no rigid body: a static body of its own
    box->isTrigger = true;
    box->applySettings();
    auto* gateLog = gate->addComponent<TriggerLog>();
    Rigidbody2D* rb = body(w, "Ball", {-3, 0, 0}, {6, 0});
    rb->gravityScale = 0;
    rb->applySettings();
    auto* circle = rb->gameObject().addComponent<CircleCollider2D>();
    circle->radius = 0.25f;
    circle->applySettings();
    auto* ballLog = rb->gameObject().addComponent<TriggerLog>();
    run(w, 0.4);
    EXPECT_EQ(gateLog->enters, 1);
    EXPECT_EQ(gateLog->exits, 0);
    EXPECT_EQ(gateLog->lastOther, "Ball");
    EXPECT_EQ(ballLog->enters, 1);
    EXPECT_EQ(ballLog->lastOther, "Gate");
    run(w, 1.0);
    EXPECT_EQ(gateLog->enters, 1);
    EXPECT_EQ(gateLog->exits, 1);
    EXPECT_EQ(ballLog->enters, 1);
    EXPECT_EQ(ballLog->exits, 1);
    EXPECT_NEAR(rb->position().y, 0.0f, 1e-4f) << "a trigger does not push";
}

TEST(Physics2D, ADeactivatedBodyDoesNotMoveAndADestroyedOneLeavesTheWorld) {
    World w;
    Rigidbody2D* rb = body(w, "Ball", {0, 0, 0}, {2, 0});
    rb->gameObject().addComponent<CircleCollider2D>();
    run(w, 0.2);
    const Vec3 before = rb->transform().position();
    rb->gameObject().setActive(false);
    run(w, 1.0);
    EXPECT_EQ(rb->transform().position(), before);
    EXPECT_FALSE(rb->body()->IsEnabled());
    rb->gameObject().setActive(true);
    run(w, 0.2);
    EXPECT_GT(rb->transform().position().x, before.x + 0.3f) << "back in the world, with its velocity";
    EXPECT_EQ(w.physics2D().bodyCount(), 1);
    w.destroy(&rb->gameObject());
    w.step(kFrame);
    EXPECT_EQ(w.physics2D().bodyCount(), 0);
}

// A world whose only bodies are put away (as pooled objects are) is not stepped while they are;
// once back, they move exactly as in a world that was stepped all along. The second world keeps
// stepping through a free body of its own, which shares no island with the others.
TEST(Physics2D, BodiesPutAwayAndBackMoveAsIfEveryStepHadRun) {
    struct Outcome {
        Vec3 ball;
        Vec2 velocity;
    };
    auto play = [](bool ticker) {
        World w;
        Object* ground = w.createObject("Ground");
        ground->transform().localPosition = {0, -1, 0};
        ground->setActive(false);  // its shape is made on activation, at this size
        ground->addComponent<BoxCollider2D>()->size = {20, 1};
        ground->setActive(true);
        Rigidbody2D* ball = body(w, "Ball", {0, 1, 0}, {1, 0});
        ball->gameObject().addComponent<CircleCollider2D>();
        if (ticker) body(w, "Ticker", {100, 100, 0}, {0, 0});
        run(w, 1.5);  // lands and rolls: contacts with impulses carried from step to step
        ground->setActive(false);
        ball->gameObject().setActive(false);
        run(w, 1.0);
        ground->setActive(true);
        ball->gameObject().setActive(true);
        ball->setVelocity({-2, 3});
        run(w, 1.5);
        return Outcome{ball->transform().position(), ball->velocity()};
    };
    const Outcome skipped = play(false), stepped = play(true);
    EXPECT_EQ(skipped.ball, stepped.ball);
    EXPECT_EQ(skipped.velocity, stepped.velocity);
    // Thrown up again, it came back down onto the ground (whose top is at -0.5).
    EXPECT_NEAR(skipped.ball.y, 0.0f, 0.05f);
    EXPECT_NEAR(skipped.velocity.y, 0.0f, 0.05f);
}

TEST(Physics2D, BodyCarriesItsMassAndTheSceneSetsGravity) {
    registerBuiltinComponents();
    World w;
    w.addSceneSource("S", [](World& world, int id) {
        loadSceneText(world, R"({"objects": [
            {"name": "Settings", "components": [{"type": "Physics2DSettings", "gravity": [0, -2]}]},
            {"name": "Crate", "position": [0, 10, 0], "components": [
                {"type": "Rigidbody2D", "mass": 3, "linearDrag": 0, "velocity": [1, 0]},
                {"type": "BoxCollider2D", "size": [2, 1]}]},
            {"name": "Lift", "components": [{"type": "Rigidbody2D", "bodyType": "Kinematic", "velocity": [0, 1]}]}
        ]})",
                      "s.json", id);
    });
    ASSERT_TRUE(w.loadScene("S"));
    EXPECT_EQ(w.physics2D().gravity(), (Vec2{0, -2}));
    auto* crate = w.find("Crate")->getComponent<Rigidbody2D>();
    EXPECT_NEAR(crate->body()->GetMass(), 3.0f, 1e-5f);
    run(w, 1.0);
    EXPECT_NEAR(crate->transform().position().y, 10 - 0.5f * 2, 0.06f);
    EXPECT_NEAR(crate->transform().position().x, 1.0f, 1e-3f);
    auto* lift = w.find("Lift")->getComponent<Rigidbody2D>();
    EXPECT_NEAR(lift->transform().position().y, 1.0f, 1e-3f) << "a kinematic body ignores gravity";
}

}  // namespace
