// The cost of the toolbox's engine pieces: ray casts through the 3D physics world, and a frame of
// the showcase scene with all its cells live.
#include <benchmark/benchmark.h>

#include "app/GameApp.h"
#include "app/showcase/ShowcaseGrid.h"
#include "engine/log.h"
#include "engine/physics/Physics3D.h"
#include "engine/random.h"
#include "engine/render/DrawList.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/scene/World.h"

namespace {

// 1,000 rays from random points on a plane in front of 500 boxes scattered in a 50-unit cube.
void BM_Raycast1000Against500Colliders(benchmark::State& state) {
    engine::World w;
    engine::Random::seed(11);
    for (int i = 0; i < 500; ++i) {
        engine::Object* o = w.createObject("box");
        o->transform().localPosition = {engine::Random::range(-25.0f, 25.0f), engine::Random::range(-25.0f, 25.0f),
                                        engine::Random::range(0.0f, 50.0f)};
        o->addComponent<engine::BoxCollider3D>();
    }
    std::vector<engine::Ray> rays;
    for (int i = 0; i < 1000; ++i)
        rays.push_back({{engine::Random::range(-25.0f, 25.0f), engine::Random::range(-25.0f, 25.0f), -10}, {0, 0, 1}});
    auto& physics = w.physics3D();
    int hits = 0;
    for (auto _ : state) {
        for (const engine::Ray& r : rays)
            if (physics.raycast(r)) ++hits;
        benchmark::ClobberMemory();
    }
    state.counters["hits per pass"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Raycast1000Against500Colliders)->Unit(benchmark::kMillisecond);

// A frame of the showcase with every cell live; with range(0) 1, also the frame's draw list for a
// 1280 x 720 picture (what the window hands its painter).
void BM_ShowcaseFrame(benchmark::State& state) {
    engine::Log::setQuiet(true);
    app::GameApp game;
    headless::HeadlessBackend backend;
    app::Options o;
    o.headless = true;
    o.showcase = true;
    o.seed = 5;
    o.dataDir = "/tmp/runestack-bench";
    o.screenWidth = 1280;
    o.screenHeight = 720;
    backend.setScreen(1280, 720);
    std::string error;
    if (!game.start(o, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 120; ++i) game.world().frame(backend);  // every cell built and moving
    const bool draw = state.range(0) != 0;
    engine::DrawList list;
    for (auto _ : state) {
        game.world().frame(backend);
        if (draw) engine::buildDrawList(game.world(), 1280, 720, list);
        benchmark::ClobberMemory();
    }
    state.counters["cells"] = static_cast<double>(game.world().findObjectsOfType<app::ShowcaseCell>(true).size());
    state.counters["draw commands"] = static_cast<double>(list.commands().size());
}
BENCHMARK(BM_ShowcaseFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
