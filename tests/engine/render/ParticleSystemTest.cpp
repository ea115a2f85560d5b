// The particle system: bursts and rate, the end of a cycle, lifetimes, looping, gravity, size
// and colour over life, the cap, game time, and its picture in the software renderer.
#include <gtest/gtest.h>

#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The object is returned inactive so that a test can set the emission fields before
// setActive(true) lets the effect start. The fixed seed makes values drawn from a range the same
// on each run.
ParticleSystem* effect(World& w, bool playOnAwake = true) {
    Object* o = w.createObject("Effect");
    o->setActive(false);
    auto* ps = o->addComponent<ParticleSystem>();
    ps->playOnAwake = playOnAwake;
    ps->seed = 7;
    return ps;
}

void run(World& w, double seconds) {
    // Rounding matters because seconds / kFrame may land just under a whole number: 0.15 s has to
    // be 9 frames, not 8.
    for (int i = 0, n = static_cast<int>(std::lround(seconds / kFrame)); i < n; ++i) w.step(kFrame);
}

TEST(ParticleSystem, BurstsAndRateEmitWithinTheCycleAndTheEffectEndsWhenTheLastParticleDies) {
    World w;
    ParticleSystem* ps = effect(w);
    ps->duration = 1;
    ps->rateOverTime = 30;
    ps->bursts = {{0, 20}, {0.5f, 10}};
    ps->startLifetime = ParticleRange::between(0.2f, 0.8f);
    ps->gameObject().setActive(true);
    w.step(kFrame);
    EXPECT_EQ(ps->particleCount(), 20) << "the burst at 0, and half a particle of the rate";
    int emitted = 0;
    // The limit of 200 frames is about 3.3 s, well past the 1.8 s the effect can last, so an
    // effect that does not end fails the checks below instead of looping forever.
    for (int i = 0; i < 200 && ps->isAlive(); ++i) {
        const int before = ps->particleCount();
        w.step(kFrame);
        // This counts net growth, so it is a lower bound: a frame that adds three particles and
        // loses two counts as one.
        emitted += std::max(0, ps->particleCount() - before);
        // The clock is a sum of sixtieths and may land slightly beside 1.0, hence the small
        // margin.
        if (w.clock().time > 1.0 + 1e-6) {
            EXPECT_FALSE(ps->isEmitting());
        }
    }
    EXPECT_GE(emitted, 10) << "the rate and the burst at 0.5 s add particles after the first frame";
    EXPECT_FALSE(ps->isAlive());
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_LE(w.clock().time, 1.0 + 0.8 + 2 * kFrame) << "no particle outlives duration + the upper lifetime";
    for (const Particle& p : ps->particles()) ADD_FAILURE() << "left a particle of age " << p.age;
}

TEST(ParticleSystem, LoopingKeepsEmittingAndStopLetsTheLiveOnesFinish) {
    World w;
    ParticleSystem* ps = effect(w);
    ps->duration = 0.5f;
    ps->looping = true;
    ps->rateOverTime = 0;
    ps->bursts = {{0, 5}};
    ps->startLifetime = ParticleRange::of(0.3f);
    ps->gameObject().setActive(true);
    // Cycles start at 0, 0.5, 1, 1.5 and 2 s. At 1.9 s the fourth burst has been gone since 1.8 s;
    // at 2.05 s the fifth is 0.05 s old.
    run(w, 1.9);
    EXPECT_TRUE(ps->isEmitting());
    EXPECT_EQ(ps->particleCount(), 0) << "the burst at 1.5 s lived 0.3 s";
    run(w, 0.15);
    EXPECT_EQ(ps->particleCount(), 5) << "the fifth cycle's burst";
    ps->stop();
    // The live particles need about 0.25 s more, and another cycle would have burst at 2.5 s, so
    // the wait to 2.55 s also shows that emission has stopped.
    run(w, 0.5);
    EXPECT_FALSE(ps->isAlive());
}

TEST(ParticleSystem, ParticlesFlyFallShrinkAndFadeOverTheirLives) {
    World w;
    w.physics2D().setGravity({0, -10});
    // Without playOnAwake the particle from emit(1) is the only one.
    ParticleSystem* ps = effect(w, false);
    ps->startSpeed = ParticleRange::of(2);
    ps->direction = {1, 0};
    ps->spreadAngle = 0;
    ps->gravityModifier = 0.5f;
    ps->startLifetime = ParticleRange::of(1);
    ps->startSize = ParticleRange::of(0.4f);
    // This is a factor on the starting size, not a size: halfway through life it is (1 + 0.5) / 2
    // = 0.75, giving 0.4 * 0.75 = 0.3.
    ps->endSize = 0.5f;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {0, 0, 1, 0};
    ps->gameObject().transform().localPosition = {3, 1, 0};
    ps->gameObject().setActive(true);
    ps->emit(1);
    const int frames = 30;
    // Thirty steps of 1/60 s make 0.5 s, driven directly without stepping the world.
    for (int i = 0; i < frames; ++i) ps->simulate(1.0f / frames / 2);  // half its life
    ASSERT_EQ(ps->particleCount(), 1);
    const Particle& p = ps->particles()[0];
    EXPECT_NEAR(p.position.x, 3 + 2 * 0.5f, 1e-4f);
    // Gravity is 10 * 0.5 = 5, so the exact height is 1 - 0.625 = 0.375. Stepping strays from that
    // by about 0.02, which the wider tolerance allows for.
    EXPECT_NEAR(p.position.y, 1 - 0.5f * 5 * 0.25f, 0.05f);  // half of g times t squared, by steps
    EXPECT_NEAR(p.size, 0.4f * 0.75f, 1e-4f);
    EXPECT_NEAR(p.color.r, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.b, 0.5f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
    // Particles stay in the scene where they were emitted when the object moves on.
    ps->gameObject().transform().localPosition = {-20, 0, 0};
    ps->simulate(0.01f);
    // The particle was at x = 4 and moves on by 2 * 0.01; had it followed the object, it would be
    // near -19.
    EXPECT_GT(ps->particles()[0].position.x, 3.9f);
}

TEST(ParticleSystem, HoldsStillAtATimeScaleOfZeroAndNeverExceedsItsCap) {
    World w;
    ParticleSystem* ps = effect(w);
    ps->maxParticles = 50;
    ps->rateOverTime = 1000;
    // The rate would give 500 particles in half a second, so the cap is what holds them at 50. The
    // long lifetime keeps particle 0 the same one throughout.
    ps->startLifetime = ParticleRange::of(10);
    ps->gameObject().setActive(true);
    run(w, 0.5);
    EXPECT_EQ(ps->particleCount(), 50);
    const Vec3 at = ps->particles()[0].position;
    w.clock().timeScale = 0;
    run(w, 1.0);
    EXPECT_EQ(ps->particles()[0].position, at);
    // Only the first 30 frames count towards the effect's time; the 60 at a scale of zero add
    // nothing.
    EXPECT_FLOAT_EQ(static_cast<float>(ps->time()), 0.5f);
}

TEST(ParticleSystem, TheSoftwareRendererDrawsEachParticleAsADisc) {
    World w;
    w.screen().width = w.screen().height = 100;
    Object* cam = w.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    auto* camera = cam->addComponent<Camera>();
    camera->orthographicSize = 5;  // ten pixels a unit
    camera->backgroundColor = Color::black();
    ParticleSystem* ps = effect(w, false);
    ps->startSpeed = ParticleRange::of(0);
    // Size is the diameter: 2 units are 20 pixels, a radius of 10 around (50, 50). Pixel 58 is
    // therefore inside the disc and pixel 62 outside.
    ps->startSize = ParticleRange::of(2);
    // Equal start and end colours keep the particle's age out of the brightness checks.
    ps->startColor = ps->endColor = {0, 1, 0, 1};
    ps->gameObject().setActive(true);
    ps->emit(1);
    ps->simulate(0.001f);
    const Image img = renderScene(w, 100, 100);
    EXPECT_GT(img.pixel(50, 50).g, 0.9f) << "full colour at the centre";
    EXPECT_GT(img.pixel(58, 50).g, 0.2f) << "faded towards the rim";
    EXPECT_LT(img.pixel(58, 50).g, img.pixel(52, 50).g);
    EXPECT_EQ(img.pixel(62, 50), Color::black()) << "nothing beyond its radius of ten pixels";
}

}  // namespace
