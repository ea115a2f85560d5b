#include <gtest/gtest.h>

#include <functional>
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

namespace {

// Logs its update and start under its name, and runs what it is given to do in its update.
class Logged : public Behaviour<Logged> {
public:
    static constexpr const char* kTypeName = "Logged";
    std::string name;
    std::function<void()> onUpdate, onStart;
    void start() override {
        g_calls.push_back(name + ".start");
        if (onStart) onStart();
    }
    void update() override {
        g_calls.push_back(name);
        if (onUpdate) onUpdate();
    }
};

Logged* logged(World& w, const std::string& name, bool active = true) {
    Object* o = w.createObject(name);
    o->setActive(active);
    auto* c = o->addComponent<Logged>();
    c->name = name;
    return c;
}

std::vector<std::string> frameCalls(World& w) {
    g_calls.clear();
    w.step(0.1);
    return g_calls;
}

}  // namespace

// A component may leave the update pass and join it again: it keeps its place in creation
// order, one woken ahead of the walk (by a component before it) is updated in the same frame,
// one woken behind it from the next, as if it had stayed in the pass and skipped its turns.
TEST(ObjectTable, LeavingAndJoiningTheUpdatePassKeepsCreationOrderAndTheFrameAComponentWakesIn) {
    World w;
    Logged* a = logged(w, "a");
    Logged* b = logged(w, "b");
    Logged* c = logged(w, "c");
    frameCalls(w);  // the starts
    b->setUpdating(false);
    EXPECT_FALSE(b->updating());
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"a", "c"}));
    b->setUpdating(true);
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"a", "b", "c"}));

    // Woken during the pass: by the one before it (this frame), by the one after it (next).
    struct Case {
        Logged* sleeper;
        Logged* waker;
        std::vector<std::string> thisFrame, nextFrame;
    };
    const Case cases[] = {
        {c, a, {"a", "b", "c"}, {"a", "b", "c"}},
        {a, c, {"b", "c"}, {"a", "b", "c"}},
        {b, b, {"a", "b", "c"}, {"a", "c"}},  // leaves during its own update: its turn is over
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sleeper->name + " woken by " + k.waker->name);
        if (k.sleeper != k.waker) {
            k.sleeper->setUpdating(false);
            k.waker->onUpdate = [s = k.sleeper] { s->setUpdating(true); };
        } else {
            k.waker->onUpdate = [s = k.sleeper] { s->setUpdating(false); };
        }
        EXPECT_EQ(frameCalls(w), k.thisFrame);
        k.waker->onUpdate = nullptr;
        EXPECT_EQ(frameCalls(w), k.nextFrame);
        k.sleeper->setUpdating(true);
    }

    // A component made during the pass waits for the next frame, as before.
    a->onUpdate = [&w] { logged(w, "d"); };
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"a", "b", "c"}));
    a->onUpdate = nullptr;
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"d.start", "a", "b", "c", "d"}));
}

// Components on inactive objects leave the list of those waiting to start, and start when
// their objects are made active, in creation order whatever order that came in; one made active
// by a start ahead of the walk starts in the same frame, one behind it in the next, as before.
TEST(ObjectTable, ComponentsOnInactiveObjectsStartInCreationOrderWhenMadeActive) {
    World w;
    Logged* a = logged(w, "a", false);
    Logged* b = logged(w, "b", false);
    Logged* c = logged(w, "c", false);
    Logged* d = logged(w, "d", false);
    Logged* e = logged(w, "e", false);
    EXPECT_EQ(frameCalls(w), std::vector<std::string>{});
    EXPECT_EQ(frameCalls(w), std::vector<std::string>{});
    c->gameObject().setActive(true);
    a->gameObject().setActive(true);
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"a.start", "c.start", "a", "c"}));
    d->onStart = [b, e] {
        b->gameObject().setActive(true);
        e->gameObject().setActive(true);
    };
    d->gameObject().setActive(true);
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"d.start", "e.start", "a", "c", "d", "e"}));
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"b.start", "a", "b", "c", "d", "e"}));
    // Disabled before its turn came and enabled again: it starts once.
    Logged* f = logged(w, "f");
    f->setEnabled(false);
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    f->setEnabled(true);
    f->setEnabled(false);
    f->setEnabled(true);
    EXPECT_EQ(frameCalls(w), (std::vector<std::string>{"f.start", "a", "b", "c", "d", "e", "f"}));
}
