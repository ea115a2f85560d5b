// The scene services' costs: taking and giving back a thousand pooled objects, and a frame with
// two thousand live particles (their update, the window's draw list and the software picture).
#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "game/objects/ObjectPool.h"

namespace {

// Times the pooled-object round trip and the particle work of a frame, each in its own benchmark.
// The pool benchmark builds its own world. The particle ones each construct a fresh ParticleScene
// before their loop, so setup stays outside the measured time, and then time one stage alone: the
// update, the draw list or the software picture.
void BM_PoolTakeAndGiveBack1000(benchmark::State& state) {
    engine::Log::setQuiet(true);
    engine::World w;
    engine::Object* tpl = w.createTemplate("Chispa");
    tpl->addComponent<engine::SpriteRenderer>();
    engine::Object* o = w.createObject("Pool");
    // Kept inactive until templates and amountToBuffer are filled, so the pool already has both
    // when the object becomes active.
    o->setActive(false);
    auto* pool = o->addComponent<game::ObjectPool>();
    pool->templates = {tpl};
    pool->amountToBuffer = {1000};
    o->setActive(true);
    std::vector<engine::Object*> out(1000);
    for (auto _ : state) {
        for (auto& x : out) x = pool->GetObject(tpl);
        // Giving back all 1000 objects lets the next iteration start with the same stock, so no
        // pass has to take more than the 1000 asked for.
        for (engine::Object* x : out) pool->PoolObject(x);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    // Index 0 is tpl's place in templates; after complete round trips its free count must again
    // equal the 1000 buffered.
    if (pool->freeCount(0) != 1000) state.SkipWithError("the pool lost objects");
}
BENCHMARK(BM_PoolTakeAndGiveBack1000)->Unit(benchmark::kMicrosecond);

// A scene with a camera and one system of 2000 long-lived particles spread over the view.
struct ParticleScene {
    engine::World w;
    // Points at a component of an object in w, so it must not be used after the scene is gone.
    engine::ParticleSystem* ps = nullptr;
    ParticleScene() {
        engine::Log::setQuiet(true);
        w.screen().width = 540;
        w.screen().height = 960;
        engine::Object* cam = w.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().localPosition = {0, 0, -10};
        cam->addComponent<engine::Camera>()->orthographicSize = 10;
        engine::Object* o = w.createObject("Effect");
        o->setActive(false);
        ps = o->addComponent<engine::ParticleSystem>();
        ps->playOnAwake = false;
        ps->maxParticles = 2000;
        // At 1/60 per step, a lifetime of 1e6 takes 60 million steps to run out, so the particle
        // count holds steady while timing.
        ps->startLifetime = engine::ParticleRange::of(1e6f);
        ps->startSpeed = engine::ParticleRange::between(0.1f, 1.5f);
        ps->startSize = engine::ParticleRange::between(0.2f, 0.5f);
        ps->spreadAngle = 360;
        ps->radius = 6;
        ps->endColor = {1, 0.5f, 0.2f, 0.5f};
        o->setActive(true);
        ps->emit(2000);
        ps->simulate(0.01f);
    }
};

void BM_Particles2000Update(benchmark::State& state) {
    ParticleScene s;
    for (auto _ : state) s.ps->simulate(1.0f / 60);
    state.SetItemsProcessed(state.iterations() * s.ps->particleCount());
}
BENCHMARK(BM_Particles2000Update)->Unit(benchmark::kMicrosecond);

void BM_Particles2000SoftwarePicture(benchmark::State& state) {
    ParticleScene s;
    for (auto _ : state) benchmark::DoNotOptimize(engine::renderScene(s.w, 540, 960));
}
BENCHMARK(BM_Particles2000SoftwarePicture)->Unit(benchmark::kMillisecond);

void BM_EmptySoftwarePicture(benchmark::State& state) {
    ParticleScene s;
    // The camera and the picture size stay as in the benchmark above, so the difference between
    // the two times is the cost of the particles.
    s.ps->clear();
    for (auto _ : state) benchmark::DoNotOptimize(engine::renderScene(s.w, 540, 960));
}
BENCHMARK(BM_EmptySoftwarePicture)->Unit(benchmark::kMillisecond);

// Building the frame's draw list (what both painters draw from).
void BM_Particles2000DrawList(benchmark::State& state) {
    ParticleScene s;
    // Declared outside the loop, so one list serves all iterations and its construction is not
    // timed.
    engine::DrawList list;
    for (auto _ : state) {
        engine::buildDrawList(s.w, 540, 960, list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_Particles2000DrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
