#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

enum class Mood { Calm, Angry };
std::span<const char* const> enumNames(Mood) {
    static constexpr const char* n[] = {"Calm", "Angry"};
    return n;
}

struct Entry {
    std::string name;
    Ref<Object> target;
    template <class V>
    static void fields(V& v) {
        v("name", &Entry::name);
        v("target", &Entry::target);
    }
};

class Thing : public Behaviour<Thing> {
public:
    static constexpr const char* kTypeName = "Thing";
    int count = 1;
    float speed = 0.5f;
    bool flag = false;
    std::string label = "x";
    Mood mood = Mood::Calm;
    Vec3 offset;
    Color tint = Color::white();
    Ref<Object> other;
    Ref<Thing> peer;
    std::vector<Entry> entries;
    inline static int awakes = 0;
    inline static int enablesSeeingPeerAwake = 0;
    bool awoken = false;
    template <class V>
    static void fields(V& v) {
        v("count", &Thing::count);
        v("speed", &Thing::speed);
        v("flag", &Thing::flag);
        v("label", &Thing::label);
        v("mood", &Thing::mood);
        v("offset", &Thing::offset);
        v("tint", &Thing::tint);
        v("other", &Thing::other);
        v("peer", &Thing::peer);
        v("entries", &Thing::entries);
    }
    void awake() override {
        ++awakes;
        awoken = true;
    }
    void onEnable() override {
        if (peer && peer->awoken) ++enablesSeeingPeerAwake;
    }
};

struct SceneFiles : ::testing::Test {
    static void SetUpTestSuite() { ComponentRegistry::add<Thing>(); }
    void SetUp() override {
        Thing::awakes = 0;
        Thing::enablesSeeingPeerAwake = 0;
    }
    int build(const std::string& text) {
        return world.buildScene("S", [&](World& w, int id) { loadSceneText(w, text, "s.json", id); });
    }
    World world;
};

const char* kGood = R"({
  "templates": [ { "name": "Cell", "components": [ { "type": "Thing", "count": 9 } ] } ],
  "objects": [
    { "name": "A", "position": [1, 2, 3],
      "components": [ { "type": "Thing", "count": 4, "speed": 2, "flag": true, "label": "hi",
                        "mood": "Angry", "offset": [1, 0, -1], "tint": "#FF000080",
                        "other": "template:Cell", "peer": "B/C",
                        "entries": [ { "name": "e", "target": "B" } ] } ] },
    { "name": "B", "children": [ { "name": "C", "components": [ { "type": "Thing", "peer": "A" } ] } ] }
  ]
})";

}  // namespace

TEST_F(SceneFiles, LoadsObjectsFieldsReferencesAndTemplates) {
    build(kGood);
    Object* a = world.find("A");
    ASSERT_NE(a, nullptr);
    auto* t = a->getComponent<Thing>();
    EXPECT_EQ(t->count, 4);
    EXPECT_FLOAT_EQ(t->speed, 2);
    EXPECT_TRUE(t->flag);
    EXPECT_EQ(t->label, "hi");
    EXPECT_EQ(t->mood, Mood::Angry);
    EXPECT_EQ(t->offset, (Vec3{1, 0, -1}));
    EXPECT_NEAR(t->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(a->transform().localPosition, (Vec3{1, 2, 3}));
    ASSERT_TRUE(t->other);
    EXPECT_TRUE(t->other->isTemplate());
    EXPECT_EQ(t->other->getComponent<Thing>()->count, 9);
    EXPECT_EQ(t->peer.get(), world.find("B/C")->getComponent<Thing>());
    ASSERT_EQ(t->entries.size(), 1u);
    EXPECT_EQ(t->entries[0].target.get(), world.find("B"));
    EXPECT_EQ(Thing::awakes, 2) << "templates are never awoken";
    EXPECT_EQ(Thing::enablesSeeingPeerAwake, 2) << "every awake of a scene runs before its enables";
}

TEST_F(SceneFiles, ABadFileIsRefusedWholeNamingTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {R"({ "objects": [ { "name": "A", )", "Scene file s.json: line 1, column"},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Nope" } ] } ] })",
         "at objects[0] \"A\" / components[0]: unknown component \"Nope\""},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "cuont": 1 } ] } ] })",
         "at objects[0] \"A\" / components[0] Thing: unknown field \"cuont\""},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "count": "many" } ] } ] })",
         "components[0] Thing / count: expected a whole number, got \"many\""},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "peer": "Missing" } ] } ] })",
         "components[0] Thing / peer: no object at \"Missing\""},
        {R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "mood": "Sad" } ] } ] })",
         "mood: unknown name \"Sad\""},
        {R"({ "objects": [ { "name": "A" }, { "name": "B", "components": [ { "type": "Thing", "peer": "A" } ] } ] })",
         "peer: object \"A\" has no Thing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            build(std::string(kGood).substr(0, 0) + c.text);
            FAIL() << "accepted";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(world.find("A"), nullptr) << "nothing of a refused scene remains";
        EXPECT_EQ(world.scene("S"), nullptr);
        EXPECT_EQ(Thing::awakes, 0);
    }
}

TEST_F(SceneFiles, AdditiveLoadCompletesInTheNextFrameAndMergeMovesTheObjects) {
    world.addSceneSource("Base", [](World& w, int) { w.createObject("root"); });
    world.addSceneSource("Extra", [](World& w, int id) { loadSceneText(w, kGood, "extra.json", id); });
    ASSERT_TRUE(world.loadScene("Base"));
    auto op = world.loadSceneAsync("Extra");
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(world.isSceneLoaded("Extra"));
    world.step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_TRUE(world.isSceneLoaded("Extra"));
    ASSERT_TRUE(world.mergeScenes("Extra", "Base"));
    EXPECT_FALSE(world.isSceneLoaded("Extra"));
    EXPECT_EQ(world.find("A")->sceneId(), world.scene("Base")->id);
}

TEST_F(SceneFiles, LoadingAloneUnloadsOtherScenesButKeepsObjectsMarkedToSurvive) {
    world.addSceneSource("One", [](World& w, int) { w.createObject("one"); });
    world.addSceneSource("Two", [](World& w, int) { w.createObject("two"); });
    ASSERT_TRUE(world.loadScene("One"));
    Object* keeper = world.createObject("keeper");
    world.dontDestroyOnLoad(keeper);
    Ref<Object> one(world.find("one"));
    ASSERT_TRUE(world.loadScene("Two"));
    EXPECT_FALSE(one);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_NE(world.find("two"), nullptr);
}

TEST_F(SceneFiles, DeepNestingIsRefusedBeforeReadingAndLongValuesAreShortenedInMessages) {
    auto refusal = [&](const std::string& text) {
        try {
            build(text);
        } catch (const SceneFileError& e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    // Children nested 20,000 deep, and a number field holding a list nested as deep.
    std::string deep = R"({ "objects": [ )";
    for (int i = 0; i < 20000; ++i) deep += R"({ "name": "N", "children": [ )";
    const std::string children = refusal(deep);
    EXPECT_NE(children.find("Scene file s.json: line 1, column"), std::string::npos) << children;
    EXPECT_NE(children.find("nested more than 100 deep"), std::string::npos) << children;
    const std::string value = refusal(R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "count": )" +
                                      std::string(5000, '[') + std::string(5000, ']') + " } ] } ] }");
    EXPECT_NE(value.find("nested more than 100 deep"), std::string::npos) << value;
    // Within the limit the value reaches the reader, which names it briefly.
    const std::string shallow =
        refusal(R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "count": )" + std::string(50, '[') +
                std::string(50, ']') + " } ] } ] }");
    EXPECT_NE(shallow.find("count: expected a whole number, got [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[..."),
              std::string::npos)
        << shallow;
    const std::string text = refusal(R"({ "objects": [ { "name": "A", "components": [ { "type": "Thing", "count": ")" +
                                     std::string(100000, 'x') + R"(" } ] } ] })");
    EXPECT_NE(text.find("got \"xxxx"), std::string::npos) << text;
    EXPECT_LT(text.size(), 200u) << text;
    // Brackets inside texts do not count as nesting.
    EXPECT_EQ(refusal(R"({ "objects": [ { "name": ")" + std::string(500, '[') + R"(" } ] })"), "accepted");
}
