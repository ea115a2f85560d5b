/*
 * Feeds JSON scene texts to loadSceneText through World::buildScene and checks the objects,
 * references, templates and animation clips that come out, or the SceneFileError that refuses
 * them. Thing is the component the texts fill in: its fields function gives the keys a text may
 * use, and its static counters show in which order the hooks ran. The SceneFileTest fixture
 * registers Thing once, resets those counters and supplies a new World for each test. The
 * animation tests stand apart from it, with their own scene text, a helper that changes one piece
 * of it, and the builtin components registered by hand.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/log.h"
#include "engine/render/Animation.h"
#include "engine/render/UI.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

enum class Mood { Calm, Angry };
// The names stand in the order of the enumerators, so a new Mood needs its name at the same
// position. The array is static because the returned span does not own what it points to.
std::span<const char* const> enumNames(Mood) {
    static constexpr const char* n[] = {"Calm", "Angry"};
    return n;
}

struct Entry {
    std::string name;
    Ref<Object> target;
    // Thing holds a vector of these, so a list in the file is read element by element through this
    // function, references included: the target "B" in kGood becomes a Ref to that object.
    template <class V>
    static void fields(V& v) {
        v("name", &Entry::name);
        v("target", &Entry::target);
    }
};

class Thing : public Behaviour<Thing> {
public:
    static constexpr const char* kTypeName = "Thing";
    // The defaults differ from the values kGood gives to object A (1 against 4, 0.5 against 2,
    // false against true), so a field the loader skipped would fail its check.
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
    // Shared by all Things, so they add up over a whole scene, and they outlive a test's World.
    // SetUp has to zero them.
    inline static int awakes = 0;
    inline static int enablesSeeingPeerAwake = 0;
    // Kept per instance so that a peer can ask whether this one has been through awake. It is left
    // out of fields, so a scene file cannot set it.
    bool awoken = false;
    // The strings are the keys a scene file uses. A key not listed here is refused as an unknown
    // field, so a new member needs a line here before a scene can set it.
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
        // Counts an enable only if the peer's awake has already run. Were each Thing awoken and
        // enabled in one go, the first of two Things naming each other would find its peer not yet
        // awoken and add nothing.
        if (peer && peer->awoken) ++enablesSeeingPeerAwake;
    }
};

struct SceneFileTest : ::testing::Test {
    // Runs once before the first test of the fixture. The loader finds component types by name, so
    // without this "Thing" would be an unknown component.
    static void SetUpTestSuite() { ComponentRegistry::add<Thing>(); }
    void SetUp() override {
        Thing::awakes = 0;
        Thing::enablesSeeingPeerAwake = 0;
    }
    // Builds the text as scene "S" under the file name "s.json", which the expected error messages
    // repeat. A SceneFileError passes through buildScene to the caller.
    int build(const std::string& text) {
        return world.buildScene("S", [&](World& w, int id) { loadSceneText(w, text, "s.json", id); });
    }
    World world;
};

// A names B/C as its peer before B has been listed, and C names A in return, so references have to
// be resolved once the objects and components of the file exist. The reference "template:Cell" is
// looked up among the templates, not the scene's objects.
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

TEST_F(SceneFileTest, LoadsObjectsFieldsReferencesAndTemplates) {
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
    // The last two hex digits of "#FF000080" are the alpha: 0x80 is 128, so a is 128/255, about
    // 0.502.
    EXPECT_NEAR(t->tint.a, 128 / 255.0f, 1e-6);
    EXPECT_EQ(a->transform().localPosition, (Vec3{1, 2, 3}));
    ASSERT_TRUE(t->other);
    EXPECT_TRUE(t->other->isTemplate());
    EXPECT_EQ(t->other->getComponent<Thing>()->count, 9);
    // A peer is written as an object's path, but the field is a Ref<Thing>, so the loader goes on
    // from the object to the Thing on it.
    EXPECT_EQ(t->peer.get(), world.find("B/C")->getComponent<Thing>());
    ASSERT_EQ(t->entries.size(), 1u);
    EXPECT_EQ(t->entries[0].target.get(), world.find("B"));
    EXPECT_EQ(Thing::awakes, 2) << "templates are never awoken";
    // A and C are each other's peers, so both enables count when both awakes came first.
    EXPECT_EQ(Thing::enablesSeeingPeerAwake, 2) << "every awake of a scene runs before its enables";
}

TEST_F(SceneFileTest, ABadFileIsRefusedWholeNamingTheFileAndThePlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Messages are matched as parts of the full text, so some cases leave out the leading place.
    // The key "cuont" is misspelt on purpose: an unknown key must be refused, not ignored. In the
    // last case the object named as peer exists but lacks the component the field needs.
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
            // FAIL returns from the test, so a case that is wrongly accepted also ends the cases
            // after it.
            FAIL() << "accepted";
        } catch (const SceneFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        // All the cases share one World, so anything left behind by a refused text would also
        // disturb the next case. A zero awake count shows that the refusal came before any hook
        // ran.
        EXPECT_EQ(world.find("A"), nullptr) << "nothing of a refused scene remains";
        EXPECT_EQ(world.scene("S"), nullptr);
        EXPECT_EQ(Thing::awakes, 0);
    }
}

TEST_F(SceneFileTest, AdditiveLoadCompletesInTheNextFrameAndMergeMovesTheObjects) {
    world.addSceneSource("Base", [](World& w, int) { w.createObject("root"); });
    world.addSceneSource("Extra", [](World& w, int id) { loadSceneText(w, kGood, "extra.json", id); });
    ASSERT_TRUE(world.loadScene("Base"));
    auto op = world.loadSceneAsync("Extra");
    // The async call only queues the load. Neither the flag nor the scene may change until the
    // next step.
    EXPECT_FALSE(op->isDone);
    EXPECT_FALSE(world.isSceneLoaded("Extra"));
    world.step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1);
    EXPECT_TRUE(world.isSceneLoaded("Extra"));
    // The first scene is emptied into the second and is then gone, so A ends up with the id of
    // "Base".
    ASSERT_TRUE(world.mergeScenes("Extra", "Base"));
    EXPECT_FALSE(world.isSceneLoaded("Extra"));
    EXPECT_EQ(world.find("A")->sceneId(), world.scene("Base")->id);
}

TEST_F(SceneFileTest, LoadingAloneUnloadsOtherScenesButKeepsObjectsMarkedToSurvive) {
    world.addSceneSource("One", [](World& w, int) { w.createObject("one"); });
    world.addSceneSource("Two", [](World& w, int) { w.createObject("two"); });
    ASSERT_TRUE(world.loadScene("One"));
    Object* keeper = world.createObject("keeper");
    // The keeper is created while "One" is loaded and would go with that scene without this mark.
    world.dontDestroyOnLoad(keeper);
    // Held as a Ref, not a pointer, because the object is gone after the next load and a Ref then
    // reads empty.
    Ref<Object> one(world.find("one"));
    ASSERT_TRUE(world.loadScene("Two"));
    EXPECT_FALSE(one);
    EXPECT_NE(world.find("keeper"), nullptr);
    EXPECT_NE(world.find("two"), nullptr);
}

TEST_F(SceneFileTest, DeepNestingIsRefusedBeforeReadingAndLongValuesAreShortenedInMessages) {
    // Gives the error message, or "accepted" when the text loads, so that both outcomes can be
    // compared as strings.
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
    // Each round opens an object and a list, so the text is about 40,000 levels deep. It is never
    // closed, yet the error must be about the depth, which shows that reading stops at the limit
    // and not at the end of the text.
    for (int i = 0; i < 20000; ++i) deep += R"({ "name": "N", "children": [ )";
    const std::string children = refusal(deep);
    EXPECT_NE(children.find("Scene file s.json: line 1, column"), std::string::npos) << children;
    EXPECT_NE(children.find("nested more than 100 deep"), std::string::npos) << children;
    // The brackets are balanced here, so depth is the one thing to refuse. The next text has 50 of
    // them inside 5 enclosing levels, 55 in all, which is under the limit of 100 and fails on the
    // field's type instead.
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
    // The value is 100,000 characters long, so a message under 200 shows that it was cut.
    EXPECT_LT(text.size(), 200u) << text;
    // Brackets inside texts do not count as nesting.
    EXPECT_EQ(refusal(R"({ "objects": [ { "name": ")" + std::string(500, '[') + R"(" } ] })"), "accepted");
}

// Animation clips listed in a scene file's "animations" section.
// In a namespace of their own: the helpers' names are common ones.
namespace {
namespace animations {

const char* kGoodScene = R"({
  "animations": [
    { "name": "Pop", "length": 0.5, "wrapMode": "Once",
      "tracks": [ { "path": "Label", "property": "Alpha",
                    "keys": [ { "time": 0, "value": 1 }, { "time": 0.5, "value": 0 } ] } ] },
    { "name": "Spin", "wrapMode": "Loop",
      "tracks": [ { "property": "RotationZ", "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 360 } ] } ] }
  ],
  "templates": [
    { "name": "ScoreToolTip",
      "components": [ { "type": "Animation", "clip": "Pop", "clips": [ "Spin" ] } ],
      "children": [ { "name": "Label", "components": [ { "type": "Text", "text": "10" } ] } ] }
  ],
  "objects": [
    { "name": "Spinner", "components": [ { "type": "Animation", "clip": "Spin" } ] }
  ]
})";

// The good scene with one piece of text replaced.
std::string variant(const std::string& from, const std::string& to) {
    // Replaces the first match only. The check guards the tests themselves: if kGoodScene is
    // reworded and the piece is no longer found, the text would stay valid and the case would fail
    // for a misleading reason.
    std::string s = kGoodScene;
    const auto at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

int load(World& w, const std::string& text) {
    return w.buildScene("Anim", [text](World& world, int id) { loadSceneText(world, text, "anim.json", id); });
}

TEST(SceneFile, AnimationClipsBecomeAssetsThatComponentsName) {
    // These tests do not use the fixture, so the "Animation" and "Text" types named in the scene
    // have to be registered here.
    registerBuiltinComponents();
    World w;
    load(w, kGoodScene);

    auto pop = w.assets().find<AnimationClip>("Pop");
    ASSERT_TRUE(pop);
    EXPECT_FLOAT_EQ(pop->duration(), 0.5f);
    ASSERT_EQ(pop->tracks.size(), 1u);
    EXPECT_EQ(pop->tracks[0].property, AnimProperty::Alpha);
    EXPECT_EQ(pop->tracks[0].path, "Label");
    EXPECT_EQ(w.assets().find<AnimationClip>("Spin")->wrapMode, WrapMode::Loop);

    Object* spinner = w.find("Spinner");
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->getComponent<Animation>()->isPlaying("Spin"));

    // A template is kept in the scene's list and not among its live objects. Its animation is
    // watched on a clone.
    Object* tpl = w.scene("Anim")->templates.at(0);
    Object* clone = w.instantiate(*tpl);
    auto* anim = clone->getComponent<Animation>();
    // "Pop" comes from the clip field and "Spin" from the clips list.
    EXPECT_EQ(anim->clipCount(), 2);
    EXPECT_TRUE(anim->isPlaying("Pop"));
    auto* text = clone->transform().find("Label")->object().getComponent<UIText>();
    // 15 steps of 1/60 s make 0.25 s, half of the clip's 0.5 s. Alpha runs from 1 to 0 over that
    // length, so it stands at 0.5. The track's path "Label" leads to the child's text.
    for (int i = 0; i < 15; ++i) w.step(1.0 / 60);
    EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
}

TEST(SceneFile, BadAnimationClipsRefuseTheWholeFile) {
    registerBuiltinComponents();
    // Each case changes one piece of the good scene. The place and the reason are kept apart here
    // and joined with ": " for the check, so the message must have them side by side.
    const struct {
        std::string text;
        std::string place;
        std::string what;
    } cases[] = {
        {variant("\"property\": \"Alpha\"", "\"property\": \"Wobble\""),
         "at animations[0] \"Pop\" / tracks[0] / property", "unknown name \"Wobble\""},
        {variant("{ \"name\": \"Spin\"", "{ \"name\": \"Pop\""), "at animations[1] \"Pop\"",
         "two animation clips named \"Pop\""},
        {variant("{ \"time\": 1, \"value\": 360 }", "{ \"time\": -1, \"value\": 360 }"),
         "at animations[1] \"Spin\" / tracks[0] / keys[1]", "a key's time must be 0 or more"},
        {variant("{ \"time\": 0.5, \"value\": 0 }", "{ \"time\": 0.5, \"value\": 0 }, { \"time\": 0.2, \"value\": 1 }"),
         "at animations[0] \"Pop\" / tracks[0] / keys[2]", "keys must be in time order"},
        {variant("\"keys\": [ { \"time\": 0, \"value\": 0 }, { \"time\": 1, \"value\": 360 } ]", "\"keys\": []"),
         "at animations[1] \"Spin\" / tracks[0]", "a track needs at least one key"},
        {variant("\"wrapMode\": \"Once\"", "\"wrapMode\": \"Once\", \"loop\": true"), "at animations[0] \"Pop\"",
         "unknown field \"loop\""},
        {variant("{ \"name\": \"Pop\",", "{"), "at animations[0]", "an animation clip needs a \"name\""},
        // The clips were fine and registered; an object's field fails afterwards.
        {variant("\"clip\": \"Spin\"", "\"clip\": \"Nope\""),
         "at objects[0] \"Spinner\" / components[0] Animation / clip", "no asset named \"Nope\""},
    };
    for (const auto& c : cases) {
        World w;
        // A clip named "Pop" is in place before the load, so the file's own "Pop" takes over its
        // name for a while. A refusal has to undo that as well as remove "Spin".
        auto before = std::make_shared<AnimationClip>();
        before->name = "Pop";
        w.assets().add<AnimationClip>("Pop", before);
        try {
            load(w, c.text);
            // Unlike FAIL this does not return, so the state checks below and the remaining cases
            // still run.
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const SceneFileError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("Scene file anim.json: "), std::string::npos) << m;
            EXPECT_NE(m.find(c.place + ": " + c.what), std::string::npos) << m;
        }
        EXPECT_EQ(w.scene("Anim"), nullptr);
        EXPECT_EQ(w.find("Spinner"), nullptr);
        // Compares pointers: it must be the same clip object as before, not another one with that
        // name.
        EXPECT_EQ(w.assets().find<AnimationClip>("Pop"), before) << "an earlier clip of the name is back: " << c.what;
        EXPECT_FALSE(w.assets().has<AnimationClip>("Spin")) << c.what;
    }
}

}  // namespace animations
}  // namespace
