/*
 * Steps the effect once a frame through simulate(): live particles age, move and change colour
 * first, then the emission clock advances and emitDue() adds new ones, which stay at age 0 until
 * the next step. play() and emit() seed the random stream before anything draws from it. emitting_
 * gates timed emission, while playing_ outlasts it until no particle is left.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/physics/Physics2D.h"
#include "engine/scene/World.h"

namespace engine {

std::span<const char* const> enumNames(ParticleRangeMode) {
    static constexpr std::array<const char*, 2> n{"Constant", "TwoConstants"};
    return n;
}

void ParticleSystem::awake() {
    if (playOnAwake) play();
}

void ParticleSystem::update() {
    simulate(Time::deltaTime());
}

// A stream of its own, so effects never shift the game's seeded random source.
void ParticleSystem::ensureSeeded() {
    if (seeded_) return;
    rng_.seed(seed != 0 ? seed : 0x9e3779b9u ^ (handle().index * 2654435761u + handle().generation));
    seeded_ = true;
}

void ParticleSystem::play() {
    ensureSeeded();
    if (!emitting_) {
        time_ = 0;
        emitDebt_ = 0;
    }
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::stop() {
    emitting_ = false;
}

void ParticleSystem::emit(int n) {
    ensureSeeded();
    for (int i = 0; i < n; ++i) emitOne();
    if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::emitOne() {
    // At the cap a particle is dropped, not postponed: emitDue() has already taken it off the
    // debt.
    if (static_cast<int>(particles_.size()) >= std::max(0, maxParticles)) return;
    std::uniform_real_distribution<float> unit(0, 1);
    Particle p;
    p.position = transform().position();
    if (radius > 0) {
        // The square root spreads points evenly over the disc instead of crowding its centre: a
        // draw of 0.25 gives half the radius.
        const float a = unit(rng_) * 2 * kPi, r = radius * std::sqrt(unit(rng_));
        p.position += Vec3{std::cos(a) * r, std::sin(a) * r, 0};
    }
    const float middle = std::atan2(direction.y, direction.x);
    const float half = std::clamp(spreadAngle, 0.0f, 360.0f) * 0.5f * kDeg2Rad;
    const float angle = middle + (unit(rng_) * 2 - 1) * half;
    const float speed = startSpeed.sample(rng_);
    p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0};
    p.lifetime = std::max(1e-3f, startLifetime.sample(rng_));
    p.startSize = p.size = std::max(0.0f, startSize.sample(rng_));
    p.color = startColor;
    particles_.push_back(p);
}

// The rate's particles and the bursts that fall in [from, to) of the current cycle.
void ParticleSystem::emitDue(double from, double to) {
    // The fraction left over carries to the next call: at 10 a second and steps of 0.04 s the debt
    // runs 0.4, 0.8, 1.2, so the third step emits one.
    emitDebt_ += std::max(0.0f, rateOverTime) * (to - from);
    const int n = static_cast<int>(std::floor(emitDebt_));
    emitDebt_ -= n;
    for (int i = 0; i < n; ++i) emitOne();
    for (const ParticleBurst& b : bursts)
        if (b.time >= from && b.time < to)
            for (int i = 0; i < b.count; ++i) emitOne();
}

void ParticleSystem::simulate(float dt) {
    if (!(dt > 0)) return;
    const Vec2 g2 = world().physics2D().gravity() * gravityModifier;
    const Vec3 pull{g2.x * dt, g2.y * dt, 0};
    std::erase_if(particles_, [dt](Particle& p) { return (p.age += dt) >= p.lifetime; });
    for (Particle& p : particles_) {
        p.velocity += pull;
        p.position += p.velocity * dt;
        const float t = p.age / p.lifetime;
        p.size = p.startSize * (1 + (endSize - 1) * t);
        p.color = Color::lerp(startColor, endColor, t);
    }
    if (emitting_) {
        // The floor also lets the loop below end when duration is 0.
        const float cycle = std::max(1e-3f, duration);
        double from = time_, to = time_ + dt;
        if (looping) {
            // A long step can cross several cycles: with a 1 s cycle, time_ 0.8 and dt 1.5, the
            // spans are [0.8, 1), [0, 1) and [0, 0.3), so a burst at 0 fires twice.
            while (to >= cycle) {
                emitDue(from, cycle);
                from = 0;
                to -= cycle;
            }
            emitDue(from, to);
            time_ = to;
        } else if (to >= cycle) {
            emitDue(from, cycle);
            time_ = cycle;
            emitting_ = false;
        } else {
            emitDue(from, to);
            time_ = to;
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace engine
