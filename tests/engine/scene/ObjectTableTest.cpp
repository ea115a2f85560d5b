#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/scene/ObjectTable.h"
#include "engine/scene/World.h"

using namespace engine;
using Pass = ObjectTable::Pass;

namespace {

std::vector<std::string> g_calls;

class UpdateOnly : public Behaviour<UpdateOnly> {
public:
    static constexpr const char* kTypeName = "UpdateOnly";
    void update() override { g_calls.push_back("UpdateOnly.update"); }
};

class NoFrameHooks : public Behaviour<NoFrameHooks> {
public:
    static constexpr const char* kTypeName = "NoFrameHooks";
    void start() override { g_calls.push_back("NoFrameHooks.start"); }
};

// A type derived from a behaviour adds a hook its base does not have.
class AddsFixedUpdate : public UpdateOnly {
public:
    void fixedUpdate() override { g_calls.push_back("AddsFixedUpdate.fixed"); }
};

std::vector<Pass> passesOf(Component& c) {
    ObjectTable table;
    table.addToOrder(c);
    std::vector<Pass> out;
    for (Pass p : {Pass::Start, Pass::Update, Pass::LateUpdate, Pass::FixedUpdate})
        if (table.listed(p)) out.push_back(p);
    return out;
}

}  // namespace

TEST(ObjectTable, ListsAComponentOnlyForTheHooksItsTypeHas) {
    UpdateOnly u;
    NoFrameHooks n;
    AddsFixedUpdate d;
    EXPECT_EQ(passesOf(u), (std::vector<Pass>{Pass::Start, Pass::Update}));
    EXPECT_EQ(passesOf(n), (std::vector<Pass>{Pass::Start}));
    // What the base's list cannot see counts as every hook.
    EXPECT_EQ(passesOf(d), (std::vector<Pass>{Pass::Start, Pass::Update, Pass::LateUpdate, Pass::FixedUpdate}));
}

// Through the world: each hook still reaches the types that have it, a component enabled
// late still starts, and a started one leaves the list of those waiting to start.
TEST(ObjectTable, TheWorldsPassesCallEveryHookAndStartLateEnabledComponents) {
    g_calls.clear();
    World world;
    world.clock().fixedDeltaTime = 0.08f;  // one fixed step in each frame of 0.1 s
    Object* o = world.createObject("o");
    auto late = std::make_unique<NoFrameHooks>();
    NoFrameHooks* lateRaw = late.get();
    late->setEnabled(false);
    o->attachComponent(std::move(late));
    o->attachComponent(std::make_unique<AddsFixedUpdate>());
    world.step(0.1);  // fixed steps come before the first frame's start
    EXPECT_EQ(g_calls, (std::vector<std::string>{"UpdateOnly.update"}));
    g_calls.clear();
    lateRaw->setEnabled(true);
    world.step(0.1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"AddsFixedUpdate.fixed", "NoFrameHooks.start", "UpdateOnly.update"}));
    g_calls.clear();
    world.step(0.1);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"AddsFixedUpdate.fixed", "UpdateOnly.update"}));
}
