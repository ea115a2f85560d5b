/*
 * Checks when a World calls component hooks, when it removes objects, and how references,
 * templates, parenting and tags behave. Recorder writes each hook it receives to the shared list
 * g_calls; a test drives the World with step and compares the list with the exact order expected,
 * often clearing it first to drop the setup calls. Work that must happen in the middle of a frame
 * is put into a Recorder's onUpdate. Linker gives the copying test one field for each sort of
 * reference, and DestroysOnDisable queues a second object while the first is being removed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// One list for all Recorders, so calls from different objects keep their order relative to each
// other. It outlives each test, and the fixture's SetUp clears it.
std::vector<std::string> g_calls;

// Records every hook it receives as "<tag>.<hook>".
class Recorder : public Behaviour<Recorder> {
public:
    static constexpr const char* kTypeName = "Recorder";
    std::string tag;
    // Lets a test run code inside the frame, after the update has been logged. An onUpdate that
    // throws therefore still leaves its ".update" entry.
    std::function<void(Recorder&)> onUpdate;
    void awake() override { g_calls.push_back(tag + ".awake"); }
    void onEnable() override { g_calls.push_back(tag + ".enable"); }
    void start() override { g_calls.push_back(tag + ".start"); }
    void update() override {
        g_calls.push_back(tag + ".update");
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override { g_calls.push_back(tag + ".late"); }
    void onDisable() override { g_calls.push_back(tag + ".disable"); }
    void onDestroy() override { g_calls.push_back(tag + ".destroy"); }
};

// Sets the tag before attaching, because attaching to an active object runs awake and enable at
// once. With addComponent those two entries would be logged with an empty tag. The object owns the
// Recorder afterwards, so the returned pointer is good only while the object lives.
Recorder* addRecorder(Object* o, std::string tag) {
    auto r = std::make_unique<Recorder>();
    r->tag = std::move(tag);
    Recorder* raw = r.get();
    o->attachComponent(std::move(r));
    return raw;
}

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override { g_calls.clear(); }
    World world;
};

}  // namespace

TEST_F(WorldTest, CreationRunsAwakeThenEnableAtOnceAndStartOnTheNextFrame) {
    Object* o = world.createObject("a");
    addRecorder(o, "a");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "a.enable"}));
    world.step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.awake", "a.enable", "a.start", "a.update", "a.late"}));
}

TEST_F(WorldTest, ObjectCreatedDuringAFrameGetsItsFirstFrameInTheNextFrame) {
    Recorder* a = addRecorder(world.createObject("a"), "a");
    // Uses up a's start, so the lists below hold only what a settled object gets in a frame.
    world.step();
    a->onUpdate = [this](Recorder& self) {
        addRecorder(world.createObject("b"), "b");
        // Keeps the next step from making a second b. It comes last because the assignment
        // destroys the lambda that is running, along with its captured this.
        self.onUpdate = nullptr;
    };
    g_calls.clear();
    world.step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.update", "b.awake", "b.enable", "a.late"}));
    g_calls.clear();
    world.step();
    // The start of b comes ahead of a.update although a is older: pending starts run before the
    // updates of the frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"b.start", "a.update", "b.update", "a.late", "b.late"}));
}

TEST_F(WorldTest, UpdatesRunInCreationOrder) {
    addRecorder(world.createObject("x"), "x");
    addRecorder(world.createObject("y"), "y");
    world.step();
    g_calls.clear();
    world.step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"x.update", "y.update", "x.late", "y.late"}));
}

TEST_F(WorldTest, DeactivationDisablesTheTreeAndActivationEnablesItAgain) {
    Object* parent = world.createObject("p");
    Object* child = world.createObject("c");
    child->transform().setParent(&parent->transform());
    addRecorder(parent, "p");
    addRecorder(child, "c");
    // Drops the awake and enable entries that attaching has just added.
    g_calls.clear();
    parent->setActive(false);
    EXPECT_FALSE(child->activeInHierarchy());
    // A child keeps its own flag when its parent is switched off; only the combined state changes.
    // That is how it comes back when the parent does.
    EXPECT_TRUE(child->activeSelf());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.disable", "c.disable"}));
    g_calls.clear();
    world.step();
    EXPECT_TRUE(g_calls.empty()) << "inactive objects get no frame hooks";
    parent->setActive(true);
    // There is no second awake here: it runs once in a component's life, while enable follows each
    // activation.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"p.enable", "c.enable"}));
}

TEST_F(WorldTest, AwakeWaitsUntilAnInactiveObjectIsFirstActivated) {
    Object* o = world.createObject("o");
    // Has to come before the Recorder is attached, since attaching to an active object would awake
    // it at once.
    o->setActive(false);
    addRecorder(o, "o");
    EXPECT_TRUE(g_calls.empty());
    o->setActive(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"o.awake", "o.enable"}));
}

TEST_F(WorldTest, DestroyRemovesAtTheEndOfTheFrameWithDisableAndDestroyHooks) {
    Recorder* a = addRecorder(world.createObject("a"), "a");
    Object* obj = &a->gameObject();
    Ref<Object> ref(obj);
    world.step();
    // The object asks for its own removal in the middle of update. It still gets its late update
    // in that frame, and the disable and destroy hooks follow at the end.
    a->onUpdate = [this](Recorder& self) { world.destroy(&self.gameObject()); };
    g_calls.clear();
    world.step();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.update", "a.late", "a.disable", "a.destroy"}));
    EXPECT_FALSE(ref);
}

TEST_F(WorldTest, AnExceptionInAHookIsLoggedWithTheComponentAndHookAndTheFrameGoesOn) {
    LogCapture cap;
    Recorder* a = addRecorder(world.createObject("a"), "a");
    addRecorder(world.createObject("b"), "b");
    world.step();
    a->onUpdate = [](Recorder&) { throw std::runtime_error("no key 'x'"); };
    g_calls.clear();
    world.step();
    EXPECT_TRUE(Log::contains("Error in Recorder.Update: no key 'x'"));
    // b was created after a and so updates after it. Its entry shows that the loop went on past
    // the exception.
    EXPECT_NE(std::find(g_calls.begin(), g_calls.end(), "b.update"), g_calls.end());
}

TEST(Ref, ReadsEmptyAfterDestroyAndNeverResolvesAReusedSlot) {
    World world;
    Object* a = world.createObject("a");
    Ref<Object> ra(a);
    // Saved before the object goes, to compare its slot index with that of the next object.
    const Handle old = ra.handle();
    world.destroy(a);
    EXPECT_TRUE(ra) << "still there until the end of the frame";
    world.step();
    EXPECT_FALSE(ra);
    Object* b = world.createObject("b");
    // Without this reuse the next check would prove little: the old Ref must stay empty even
    // though its index now belongs to a living object.
    EXPECT_EQ(b->handle().index, old.index) << "the slot is reused";
    EXPECT_FALSE(ra) << "an old handle never resolves to the new object";
    EXPECT_EQ(Ref<Object>(b).get(), b);
}

TEST(Ref, ComponentRefsGoWithTheirObject) {
    World world;
    Object* o = world.createObject("o");
    auto* r = addRecorder(o, "r");
    Ref<Recorder> rr(r);
    // A Ref to a component converts to a Ref to its base class. Both must read empty once the
    // object is gone.
    Ref<Component> base = rr;
    EXPECT_EQ(base.get(), r);
    world.destroy(o);
    world.step();
    EXPECT_FALSE(rr);
    EXPECT_FALSE(base);
}

namespace {
// Has a plain value, an object inside the copied tree, a component inside it, an object outside
// it, and a list that mixes inside and outside.
class Linker : public Behaviour<Linker> {
public:
    static constexpr const char* kTypeName = "Linker";
    int number = 0;
    Ref<Object> child;
    Ref<Linker> peer;
    Ref<Object> outside;
    std::vector<Ref<Object>> list;
    // Names the members that instantiate has to carry over to the clone.
    template <class V>
    static void fields(V& v) {
        v("number", &Linker::number);
        v("child", &Linker::child);
        v("peer", &Linker::peer);
        v("outside", &Linker::outside);
        v("list", &Linker::list);
    }
};
}  // namespace

TEST(World, CopiesTheTreeAndFieldsAndRemapsInternalReferences) {
    World world;
    Object* outside = world.createObject("outside");
    Object* tpl = world.createTemplate("T");
    Object* kid = world.createTemplate("kid");
    // Joins the two templates into one tree, so that kid counts as inside when tpl is copied.
    kid->transform().setParent(&tpl->transform(), false);
    kid->transform().localPosition = {1, 2, 3};
    auto* l = tpl->addComponent<Linker>();
    auto* kl = kid->addComponent<Linker>();
    l->number = 7;
    l->child = kid;
    l->peer = kl;
    l->outside = outside;
    l->list = {kid, outside};

    Object* clone = world.instantiate(*tpl);
    auto* cl = clone->getComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(clone->name, "T(Clone)");
    EXPECT_EQ(cl->number, 7);
    ASSERT_EQ(clone->transform().childCount(), 1);
    Object* ckid = &clone->transform().child(0).object();
    EXPECT_NE(ckid, kid);
    // The clone must point at its own child. If it still pointed at kid, changes made through the
    // clone would reach the template.
    EXPECT_EQ(cl->child.get(), ckid);
    EXPECT_EQ(cl->peer.get(), ckid->getComponent<Linker>());
    EXPECT_EQ(cl->outside.get(), outside) << "references out of the template stay";
    EXPECT_EQ(cl->list[0].get(), ckid);
    EXPECT_EQ(cl->list[1].get(), outside);
    EXPECT_EQ(ckid->transform().localPosition, (Vec3{1, 2, 3}));
    EXPECT_TRUE(clone->activeInHierarchy());
    EXPECT_FALSE(tpl->activeInHierarchy()) << "templates are never live";
}

TEST(World, ReparentingKeepsThePlaceInTheSceneWhenAsked) {
    World world;
    Object* p = world.createObject("p");
    p->transform().localPosition = {10, 0, 0};
    p->transform().localScale = {2, 2, 2};
    Object* c = world.createObject("c");
    c->transform().localPosition = {4, 4, 0};
    c->transform().setParent(&p->transform(), true);
    EXPECT_NEAR(c->transform().position().x, 4, 1e-5);
    // The parent stands at x 10 with scale 2, so staying at x 4 needs a local x of (4 - 10) / 2 =
    // -3. The scale in the scene stays 1 in the same way.
    EXPECT_NEAR(c->transform().localPosition.x, -3, 1e-5);
    EXPECT_NEAR(c->transform().lossyScale().x, 1, 1e-5);
    Object* d = world.createObject("d");
    d->transform().localPosition = {1, 0, 0};
    d->transform().setParent(&p->transform(), false);
    // Here the local position is kept, so the object moves: 10 + 2 * 1 = 12.
    EXPECT_NEAR(d->transform().position().x, 12, 1e-5);
}

namespace {
// Destroys another object from its disable hook, as a board destroys its cell container.
class DestroysOnDisable : public Behaviour<DestroysOnDisable> {
public:
    static constexpr const char* kTypeName = "DestroysOnDisable";
    Ref<Object> victim;
    void onDisable() override {
        if (Object* v = victim.get()) World::current()->destroy(v);
    }
};
}  // namespace

TEST(World, AnObjectQueuedFromAHookOfADyingAncestorIsNotTouchedAfterItIsGone) {
    World world;
    Object* parent = world.createObject("parent");
    Object* child = world.createObject("child");
    child->transform().setParent(&parent->transform());
    // Destroying the parent runs this hook during the removal itself, so the child joins the queue
    // at the moment its tree is being taken down.
    parent->addComponent<DestroysOnDisable>()->victim = child;
    Ref<Object> rc(child);
    world.destroy(parent);
    world.step();  // the child is destroyed with its parent, then read from the queue
    EXPECT_FALSE(rc);
    EXPECT_EQ(world.find("parent"), nullptr);
}

namespace {

// Objects the system tags (the gradient background's camera and plane) are found by tag.
TEST(World, FindsAnActiveTaggedObjectInTheLoadedScenes) {
    engine::World w;
    engine::Object* plain = w.createObject("Plain");
    engine::Object* parent = w.createObject("Parent");
    engine::Object* cam = w.createObject("Gradient Cam");
    cam->tag = "FONDO_GRADIENTE";
    cam->transform().setParent(&parent->transform(), false);
    EXPECT_TRUE(cam->compareTag("FONDO_GRADIENTE"));
    EXPECT_FALSE(plain->compareTag("FONDO_GRADIENTE"));
    EXPECT_EQ(w.findWithTag("FONDO_GRADIENTE"), cam);
    EXPECT_EQ(w.findWithTag("Other"), nullptr);
    // The camera's own flag stays on. The search has to look at the state that includes its
    // parents.
    parent->setActive(false);
    EXPECT_EQ(w.findWithTag("FONDO_GRADIENTE"), nullptr) << "an inactive object is not found";
}

}  // namespace
