// Listener lists: ids, raising during a raise, and listeners that go with their owner.
#include <gtest/gtest.h>

#include "engine/scene/Event.h"
#include "engine/scene/World.h"

namespace {

using engine::Event;
using engine::World;

// An empty component that serves only as an owner for listeners.
struct Listener : engine::Behaviour<Listener> {
    static constexpr const char* kTypeName = "EventTestListener";
};

TEST(Event, ListenersRunInOrderAndAnIdRemovesOne) {
    Event<int> e;
    std::vector<int> got;
    e.add([&](int v) { got.push_back(v); });
    const int second = e.add([&](int v) { got.push_back(v * 10); });
    e.invoke(1);
    e.remove(second);
    e.invoke(2);
    // The first raise gives 1 and then 10, in the order of adding; after the removal the second
    // gives only 2.
    EXPECT_EQ(got, (std::vector<int>{1, 10, 2}));
    EXPECT_EQ(e.size(), 1u);
}

TEST(Event, ChangesDuringARaiseTakeEffectFromTheNext) {
    Event<> e;
    int added = 0, removed = 0;
    int self = 0;
    // The id is known only once add returns, so the listener captures `self` by reference and
    // reads it when it is called.
    self = e.add([&] {
        e.add([&] { ++added; });
        e.remove(self);
        ++removed;
    });
    e.invoke();
    EXPECT_EQ(added, 0) << "a listener added during the raise waits for the next";
    EXPECT_EQ(removed, 1);
    // Only the listener added by the first raise runs now. The one that adds more is gone, so the
    // count stops at 1.
    e.invoke();
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1) << "the removed listener is not called again";
}

TEST(Event, AListenerGoesWithItsOwner) {
    World w;
    Event<> e;
    auto* owner = w.createObject("Owner")->addComponent<Listener>();
    int ownedCalls = 0, freeCalls = 0;
    e.add(*owner, [&] { ++ownedCalls; });
    e.add([&] { ++freeCalls; });
    e.invoke();
    // Only queues the removal; the step below carries it out.
    w.destroy(owner);
    e.invoke();
    EXPECT_EQ(ownedCalls, 2) << "a component queued for removal still hears the frame's events";
    w.step();
    e.invoke();
    EXPECT_EQ(ownedCalls, 2) << "once removed, its listener is never called";
    EXPECT_EQ(freeCalls, 3);
    // The owned listener has left the list and is not merely skipped.
    EXPECT_EQ(e.size(), 1u);
}

}  // namespace
