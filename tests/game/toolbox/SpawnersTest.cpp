/*
 * Checks two components that bring scene objects forward in turn: one shows a single level out of
 * a list, the other moves a fixed ring of columns to new places. Both act later than the call or
 * moment that triggers them, so the tests step the world and then read which objects are active or
 * where they stand. Both are also given an empty setup, which must end in a logged error.
 */
#include <gtest/gtest.h>

#include <map>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "game/toolbox/ColumnSpawnScript.h"
#include "game/toolbox/ManagerNiveles.h"

using namespace engine;
using namespace game;

namespace {

TEST(ManagerNiveles, StepsThroughTheLevelsOneFrameAfterEachCallAndWraps) {
    World w;
    std::vector<Object*> levels;
    for (const char* n : {"L0", "L1", "L2"}) {
        levels.push_back(w.createObject(n));
        levels.back()->setActive(false);
    }
    auto* m = w.createObject("niveles")->addComponent<ManagerNiveles>();
    for (Object* l : levels) m->vNiveles.emplace_back(l);
    // The component was enabled on creation, when its list was still empty. Going off and on again
    // makes it read the list that has been filled since.
    m->gameObject().setActive(false);
    m->gameObject().setActive(true);  // enabled with its list: shows the first
    // One character per level in list order, '1' for an active one, so "010" also proves that the
    // other two are hidden.
    auto shown = [&] {
        std::string s;
        for (Object* l : levels) s += l->activeSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "100");
    w.step();
    const char* expected[] = {"010", "001", "100"};
    for (const char* e : expected) {
        const std::string before = shown();
        EXPECT_TRUE(callOperation(*m, "CambioNivel"));
        EXPECT_EQ(shown(), before) << "not inside the call";
        w.step();
        EXPECT_EQ(shown(), e);
    }
    EXPECT_EQ(m->nivelActual, 0);
    m->gameObject().setActive(false);
    EXPECT_EQ(shown(), "000");
}

TEST(ManagerNiveles, WithoutLevelsSaysSoAndGoesOn) {
    World w;
    LogCapture cap;
    auto* m = w.createObject("niveles")->addComponent<ManagerNiveles>();
    m->CambioNivel();
    // CambioNivel() puts its work off to a later frame, so its own error appears only after this
    // step; the first one came from the enabling.
    w.step();
    EXPECT_EQ(Log::count("Error in ManagerNiveles.OnEnable: ManagerNiveles: vNiveles is empty"), 1u);
    EXPECT_EQ(Log::count("Error in ManagerNiveles.Invoke finDestructor: ManagerNiveles: vNiveles is empty"), 1u);
}

struct ColumnScene {
    World w;
    ColumnSpawnScript* spawner;
    ColumnScene() {
        Object* tpl = w.createTemplate("Column");
        // A place the spawner does not use: its columns get x = 7, z = -2 and y from -1 to 3.5. A
        // column still at (50, 50, 50) has therefore not been placed yet.
        tpl->transform().localPosition = {50, 50, 50};
        Object* o = w.createObject("spawner");
        o->transform().localPosition = {7, 0, -2};
        spawner = o->addComponent<ColumnSpawnScript>();
        spawner->columnTemplate = tpl;
    }
};

// Quarter-second frames; each placement is seen as a column whose position changed.
TEST(ColumnSpawnScript, PlacesTheNextColumnEveryThreeSecondsAndCycles) {
    ColumnScene s;
    Random::seed(7);
    std::vector<std::pair<double, int>> placed;  // (time, column)
    std::map<int, Vec3> last;
    for (int frame = 0; frame < 4 * 16; ++frame) {
        s.w.step(0.25);
        ASSERT_EQ(s.spawner->columns.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            const Vec3 p = s.spawner->columns[i].get()->transform().position();
            // The first frame has nothing to compare with, so it records all five columns; later
            // ones count only a changed position.
            if (frame > 0 && p == last[i]) continue;
            last[i] = p;
            if (p == Vec3{50, 50, 50}) continue;  // still as the template stands
            placed.emplace_back(Time::time(), i);
            EXPECT_EQ(p.x, 7);
            EXPECT_EQ(p.z, -2);
            EXPECT_GE(p.y, -1);
            EXPECT_LE(p.y, 3.5f);
        }
    }
    // Five columns three seconds apart: the sixth placement, at 0.25 + 5 * 3 = 15.25 s, takes
    // column 0 again. The 16 s of the loop end before a seventh.
    const std::vector<std::pair<double, int>> expected{{0.25, 0}, {3.25, 1},  {6.25, 2},
                                                       {9.25, 3}, {12.25, 4}, {15.25, 0}};
    EXPECT_EQ(placed, expected);
}

TEST(ColumnSpawnScript, StopSpawnLeavesTheColumnsWhereTheyAre) {
    ColumnScene s;
    for (int i = 0; i < 4 * 4; ++i) s.w.step(0.25);  // two placed
    EXPECT_TRUE(callOperation(*s.spawner, "StopSpawn"));
    std::vector<Vec3> before;
    for (auto& c : s.spawner->columns) before.push_back(c.get()->transform().position());
    // Twenty more seconds would hold six further placements, from 6.25 to 21.25 s, so a spawner
    // still running could not go unnoticed.
    for (int i = 0; i < 4 * 20; ++i) s.w.step(0.25);
    for (std::size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(s.spawner->columns[i].get()->transform().position(), before[i]) << i;
    EXPECT_EQ(s.spawner->currentColumn, 2);
}

TEST(ColumnSpawnScript, RefusesAnEmptyRing) {
    ColumnScene s;
    LogCapture cap;
    // Changing the size after the component was added still counts, because the ring is built in
    // Start, which runs in the first step.
    s.spawner->columnPoolSize = 0;
    s.w.step();
    EXPECT_EQ(Log::count("Error in ColumnSpawnScript.Start: ColumnSpawnScript: columnPoolSize must be 1 or more"), 1u);
    EXPECT_TRUE(s.spawner->columns.empty());
}

}  // namespace
