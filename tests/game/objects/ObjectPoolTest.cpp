/*
 * Drives an ObjectPool inside a real World and checks what it builds, hands out, takes back and
 * refuses. The fixture makes two templates, and its helper fills in a pool's fields on an inactive
 * object, then activates it. From there the tests watch GetObject and PoolObject move objects
 * between the waiting lists and the scene, reading freeCount and pooledObjects.
 * ObjectPool::current is static, so tests that check who holds it empty it first. Destruction is
 * followed by w.step() before its effects are checked.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/scene/World.h"
#include "game/objects/ObjectPool.h"

using engine::Object;
using engine::Vec3;
using game::ObjectPool;

namespace {

class ObjectPoolTest : public ::testing::Test {
protected:
    engine::World w;
    engine::LogCapture log;
    Object* bola = nullptr;
    Object* cubo = nullptr;

    void SetUp() override {
        engine::Log::setQuiet(true);
        bola = w.createTemplate("Bola");
        // A place away from the origin, so that later tests can tell a clone that kept its
        // template's position from one left at zero.
        bola->transform().localPosition = {1, 2, 3};
        cubo = w.createTemplate("Cubo");
    }
    void TearDown() override { engine::Log::setQuiet(false); }

    // A pool over the given templates, built as a scene would build it: fields first.
    ObjectPool* pool(std::vector<Object*> templates, std::vector<int> amounts = {}, bool canGrow = true) {
        Object* o = w.createObject("Pool");
        o->setActive(false);
        auto* p = o->addComponent<ObjectPool>();
        for (Object* t : templates) p->templates.emplace_back(t);
        p->amountToBuffer = std::move(amounts);
        p->canGrow = canGrow;
        // Activation makes the pool build its lists: tests read freeCount and pooledObjects as
        // soon as this helper returns, with no step in between.
        o->setActive(true);
        return p;
    }
};

TEST_F(ObjectPoolTest, BuildsInactiveNamedClonesUnderItsContainer) {
    struct Case {
        std::vector<int> amounts;
        int bolas, cubos;
    };
    // A template without an amount gets 10 clones, so {3} gives 3 and 10. A negative amount counts
    // as zero, and one beyond the last template is ignored, so {1, 2, 5} builds three clones in
    // total.
    for (const Case& k : {Case{{}, 10, 10}, Case{{3}, 3, 10}, Case{{0, -2}, 0, 0}, Case{{1, 2, 5}, 1, 2}}) {
        // A pool that finds another one in current builds nothing and destroys itself, so the slot
        // is emptied before each case.
        ObjectPool::current.reset();
        ObjectPool* p = pool({bola, cubo}, k.amounts);
        ASSERT_EQ(ObjectPool::current.get(), p);
        Object* container = p->containerObject.get();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->name, "ObjectPool");
        EXPECT_EQ(container->transform().parentObject(), nullptr) << "at the top level";
        ASSERT_EQ(p->pooledObjects.size(), 2u);
        EXPECT_EQ(p->freeCount(0), k.bolas);
        EXPECT_EQ(p->freeCount(1), k.cubos);
        EXPECT_EQ(container->transform().childCount(), k.bolas + k.cubos);
        for (std::size_t i = 0; i < 2; ++i)
            for (const auto& r : p->pooledObjects[i]) {
                ASSERT_TRUE(r);
                EXPECT_FALSE(r->activeSelf());
                EXPECT_EQ(r->transform().parentObject(), container);
                EXPECT_EQ(r->name, i == 0 ? "Bola" : "Cubo");
            }
        w.destroy(&p->gameObject());
        // The container is at the top level and not under the pool's object, so it has to be
        // destroyed separately.
        w.destroy(container);
        w.step();
    }
}

TEST_F(ObjectPoolTest, HandsOutInGiveBackOrderAndTheSameObjectComesBackUnrenamed) {
    ObjectPool* p = pool({bola}, {2});
    Object* first = p->pooledObjects[0][0].get();
    Object* a = p->GetObject(bola);
    EXPECT_EQ(a, first) << "the one given back longest ago";
    EXPECT_EQ(a->transform().parentObject(), nullptr);
    EXPECT_FALSE(a->activeSelf()) << "callers activate what they take";
    EXPECT_EQ(a->transform().position(), (Vec3{1, 2, 3})) << "the template's place, unchanged by the detach";
    Object* b = p->GetObject("Bola");
    a->transform().setPosition({9, 9, 0});
    // Given back in the order b, a, so the next two requests must return b and then a.
    p->PoolObject(b);
    p->PoolObject(a);
    EXPECT_EQ(a->transform().position(), (Vec3{9, 9, 0})) << "it waits where it was given back";
    EXPECT_EQ(p->GetObject(bola), b);
    Object* again = p->GetObject(bola);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->name, "Bola");
    // Two clones covered the whole test, so the pool never had to grow and logged nothing.
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(ObjectPoolTest, AnEmptyListGrowsWithALogLineOrYieldsNothing) {
    // With an amount of 0 the list is empty from the start, so the first request already has to
    // make a new clone.
    ObjectPool* p = pool({bola}, {0});
    Object* grown = p->GetObject(bola);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->name, "Bola");
    EXPECT_EQ(grown->transform().parentObject(), nullptr);
    EXPECT_EQ(grown->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"pool grew when requesting: Bola. consider expanding default size."});
    EXPECT_EQ(p->freeCount(0), 0) << "not listed until given back";
    p->PoolObject(grown);
    EXPECT_EQ(p->freeCount(0), 1);

    // Growing can be switched off after the pool was built. The one waiting object is still handed
    // out, and only the request after it yields null.
    p->canGrow = false;
    EXPECT_EQ(p->GetObject(bola), grown);
    EXPECT_EQ(p->GetObject(bola), nullptr);
    EXPECT_EQ(log.lines().size(), 1u) << "no message for an empty list that may not grow";
}

TEST_F(ObjectPoolTest, MatchesByExactNameAndIgnoresOthers) {
    ObjectPool* p = pool({bola}, {1});
    // Neither a difference in case nor a mere prefix matches, and a template the pool was not
    // given yields null like an unknown name.
    EXPECT_EQ(p->GetObject("bola"), nullptr);
    EXPECT_EQ(p->GetObject("Bol"), nullptr);
    EXPECT_EQ(p->GetObject(cubo), nullptr);
    EXPECT_EQ(p->GetObject(nullptr), nullptr);
    Object* stranger = w.createObject("Piedra");
    stranger->transform().localPosition = {5, 0, 0};
    // No list bears this name, so the object keeps its active state, parent and position.
    p->PoolObject(stranger);
    EXPECT_TRUE(stranger->activeSelf());
    EXPECT_EQ(stranger->transform().parentObject(), nullptr);
    EXPECT_EQ(stranger->transform().position(), (Vec3{5, 0, 0}));
    EXPECT_EQ(p->freeCount(0), 1);
    // Any object of a template's name is taken in, clone or not.
    Object* lookalike = w.createObject("Bola");
    p->PoolObject(lookalike);
    EXPECT_FALSE(lookalike->activeSelf());
    EXPECT_EQ(p->freeCount(0), 2);
}

TEST_F(ObjectPoolTest, TwoTemplatesOfOneNameShareTheFirstList) {
    Object* otraBola = w.createTemplate("Bola");
    ObjectPool* p = pool({bola, otraBola}, {2, 3});
    // Lists are found by name and the first match wins, so the 2 + 3 clones called Bola end up in
    // list 0 and list 1 stays empty.
    EXPECT_EQ(p->freeCount(0), 5);
    EXPECT_EQ(p->freeCount(1), 0);
    EXPECT_NE(p->GetObject(otraBola), nullptr);
    EXPECT_EQ(p->freeCount(0), 4);
}

TEST_F(ObjectPoolTest, TakingWithPlacementPlacesAndShowsOrHides) {
    ObjectPool* p = pool({bola}, {2}, false);
    Object* hidden = p->GetObject(bola, {4, 5, 6}, false);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->transform().position(), (Vec3{4, 5, 6}));
    Object* shown = p->GetObject(bola, {0, 1, 0}, true);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->activeInHierarchy());
    // Both clones are out and the pool may not grow, so the placing overload has nothing to place
    // and returns null.
    EXPECT_EQ(p->GetObject(bola, {0, 0, 0}, true), nullptr);
}

TEST_F(ObjectPoolTest, ASecondPoolDestroysItselfAndTheNextOneServesOnceTheFirstIsGone) {
    ObjectPool::current.reset();
    ObjectPool* first = pool({bola}, {1});
    ObjectPool* second = pool({cubo}, {4});
    EXPECT_EQ(ObjectPool::current.get(), first);
    // second can still be read here, because its destruction only takes effect in the step below.
    EXPECT_TRUE(second->pooledObjects.empty()) << "builds nothing";
    // A Ref turns false once its object is gone, which the raw pointer cannot show.
    engine::Ref<Object> secondObject = &second->gameObject();
    w.step();
    EXPECT_FALSE(secondObject) << "its object is destroyed";
    w.destroy(&first->gameObject());
    w.step();
    ObjectPool* third = pool({cubo}, {2});
    EXPECT_EQ(ObjectPool::current.get(), third);
    EXPECT_EQ(third->freeCount(0), 2);
}

// A list entry whose object someone destroyed while it waited is passed over.
TEST_F(ObjectPoolTest, SkipsAnObjectDestroyedWhileItWaited) {
    ObjectPool* p = pool({bola}, {2}, false);
    Object* doomed = p->pooledObjects[0][0].get();
    Object* other = p->pooledObjects[0][1].get();
    // doomed is at the front of the list, so the next request comes to its dead entry first.
    // Growing is off, so the null after other shows that no second live object was waiting.
    w.destroy(doomed);
    w.step();
    EXPECT_EQ(p->GetObject(bola), other);
    EXPECT_EQ(p->GetObject(bola), nullptr);
}

}  // namespace
