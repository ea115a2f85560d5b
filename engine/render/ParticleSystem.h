#pragma once
// A particle effect: particles emitted from the object's place at a rate and in bursts, moving
// in the scene (they stay where they were emitted when the object moves), pulled by the 2D
// physics gravity times `gravityModifier`, growing or shrinking and changing colour over their
// lives. It runs on game time: a time scale of 0 holds it. The live particles' places, sizes
// and colours are kept here, current after each update, for the painters to read.
#include <random>
#include <span>
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

class Camera;

enum class ParticleRangeMode { Constant, TwoConstants };
std::span<const char* const> enumNames(ParticleRangeMode);

// A value that is one constant or drawn between two, per particle.
struct ParticleRange {
    ParticleRangeMode mode = ParticleRangeMode::Constant;
    float constant = 1;
    float constantMin = 0;
    float constantMax = 1;

    template <class V>
    static void fields(V& v) {
        v("mode", &ParticleRange::mode);
        v("constant", &ParticleRange::constant);
        v("constantMin", &ParticleRange::constantMin);
        v("constantMax", &ParticleRange::constantMax);
    }
    // The longest it can be: the constant, or the upper of the two.
    float upper() const { return mode == ParticleRangeMode::Constant ? constant : constantMax; }
    template <class Rng>
    float sample(Rng& rng) const {
        if (mode == ParticleRangeMode::Constant) return constant;
        return constantMin + (constantMax - constantMin) * std::uniform_real_distribution<float>(0, 1)(rng);
    }
    static ParticleRange of(float c) { return {ParticleRangeMode::Constant, c, c, c}; }
    static ParticleRange between(float lo, float hi) { return {ParticleRangeMode::TwoConstants, lo, lo, hi}; }
};

struct ParticleBurst {
    float time = 0;  // seconds after the start of each cycle
    int count = 10;

    template <class V>
    static void fields(V& v) {
        v("time", &ParticleBurst::time);
        v("count", &ParticleBurst::count);
    }
};

struct Particle {
    Vec3 position;
    Vec3 velocity;
    float age = 0, lifetime = 1;
    float startSize = 0.1f;
    float size = 0.1f;  // current diameter, scene units
    Color color;        // current colour
};

class ParticleSystem : public Behaviour<ParticleSystem> {
public:
    static constexpr const char* kTypeName = "ParticleSystem";
    float duration = 5;  // seconds of one cycle of emission
    bool looping = false;
    bool playOnAwake = true;
    ParticleRange startLifetime = ParticleRange::of(5);
    ParticleRange startSpeed = ParticleRange::of(5);
    ParticleRange startSize = ParticleRange::of(1);
    Color startColor = Color::white();
    Color endColor = Color::white();  // the colour over life runs from startColor to this
    float endSize = 1;                // the size over life runs from 1 to this factor
    float gravityModifier = 0;        // times the 2D physics gravity
    float rateOverTime = 10;          // particles per second
    std::vector<ParticleBurst> bursts;
    Vec2 direction{0, 1};    // the middle of the emission cone
    float spreadAngle = 25;  // the cone's full angle in degrees; 360 every way
    float radius = 0;        // particles start within this distance of the object
    int maxParticles = 1000;
    int sortingOrder = 30;
    unsigned seed = 0;  // 0: one of its own

    template <class V>
    static void fields(V& v) {
        v("duration", &ParticleSystem::duration);
        v("looping", &ParticleSystem::looping);
        v("playOnAwake", &ParticleSystem::playOnAwake);
        v("startLifetime", &ParticleSystem::startLifetime);
        v("startSpeed", &ParticleSystem::startSpeed);
        v("startSize", &ParticleSystem::startSize);
        v("startColor", &ParticleSystem::startColor);
        v("endColor", &ParticleSystem::endColor);
        v("endSize", &ParticleSystem::endSize);
        v("gravityModifier", &ParticleSystem::gravityModifier);
        v("rateOverTime", &ParticleSystem::rateOverTime);
        v("bursts", &ParticleSystem::bursts);
        v("direction", &ParticleSystem::direction);
        v("spreadAngle", &ParticleSystem::spreadAngle);
        v("radius", &ParticleSystem::radius);
        v("maxParticles", &ParticleSystem::maxParticles);
        v("sortingOrder", &ParticleSystem::sortingOrder);
        v("seed", &ParticleSystem::seed);
    }

    void awake() override;
    void update() override;

    void play();
    // Stops emitting; live particles finish their lives.
    void stop();
    void clear() { particles_.clear(); }
    // Emits n particles now.
    void emit(int n);
    // Advances the effect by dt seconds (update() does this with the frame's game time).
    void simulate(float dt);

    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return emitting_; }
    // Playing, or with live particles.
    bool isAlive() const { return emitting_ || !particles_.empty(); }
    double time() const { return time_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    std::span<const Particle> particles() const { return particles_; }

private:
    void ensureSeeded();
    void emitOne();
    void emitDue(double from, double to);

    std::vector<Particle> particles_;
    std::minstd_rand rng_;
    double time_ = 0;  // within the current cycle
    double emitDebt_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
    bool seeded_ = false;
};

}  // namespace engine
