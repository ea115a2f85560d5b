// Animation clips listed in a scene file's "animations" section.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Animation.h"
#include "engine/render/UI.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

// Pop states its length, while Spin leaves it to its last key and gives no path, so its track
// drives the animated object itself. variant() looks for exact pieces of this text, spaces
// included, so a change of layout here must be repeated in the cases below.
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
    std::string s = kGoodScene;
    const auto at = s.find(from);
    // An ASSERT cannot be used in a function that returns a value. If the piece is missing, the
    // failure is recorded and the scene is returned unchanged. Only the first match is replaced,
    // so the piece must be long enough to pick out the intended place.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) s.replace(at, from.size(), to);
    return s;
}

// The builder holds its own copy of the text, so it does not depend on the caller's string. A
// SceneFileError thrown inside comes out through buildScene(), which the refusal test relies on.
int load(World& w, const std::string& text) {
    return w.buildScene("Anim", [text](World& world, int id) { loadSceneText(world, text, "anim.json", id); });
}

}  // namespace

TEST(SceneFileAnimations, ClipsBecomeAssetsThatComponentsName) {
    // The scene names its components by type, such as "Animation" and "Text", so the types must be
    // registered before loading.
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
    // Neither play() nor a step has run: loading alone starts the clip.
    EXPECT_TRUE(spinner->getComponent<Animation>()->isPlaying("Spin"));

    Object* tpl = w.scene("Anim")->templates.at(0);
    Object* clone = w.instantiate(*tpl);
    auto* anim = clone->getComponent<Animation>();
    // Pop comes from "clip" and Spin from "clips"; the first is the one that starts by itself.
    EXPECT_EQ(anim->clipCount(), 2);
    EXPECT_TRUE(anim->isPlaying("Pop"));
    auto* text = clone->transform().find("Label")->object().getComponent<UIText>();
    // 15 frames are 0.25 s, half of Pop's 0.5 s, so alpha on its way from 1 to 0 is at 0.5.
    for (int i = 0; i < 15; ++i) w.step(1.0 / 60);
    EXPECT_NEAR(text->color.a, 0.5f, 1e-3f);
}

TEST(SceneFileAnimations, BadClipsRefuseTheWholeFile) {
    registerBuiltinComponents();
    // The message must hold place, a colon and what, joined in that order, so the error is tied to
    // the exact spot in the file.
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
        // This clip shares its name with one in the file. Comparing the pointer afterwards tells
        // the original from a lookalike left by the failed load.
        auto before = std::make_shared<AnimationClip>();
        before->name = "Pop";
        w.assets().add<AnimationClip>("Pop", before);
        try {
            load(w, c.text);
            ADD_FAILURE() << "accepted: " << c.what;
        } catch (const SceneFileError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("Scene file anim.json: "), std::string::npos) << m;
            EXPECT_NE(m.find(c.place + ": " + c.what), std::string::npos) << m;
        }
        // A refused file leaves no scene, object or clip behind. The last case tests this hardest,
        // since both clips were already registered when the object failed.
        EXPECT_EQ(w.scene("Anim"), nullptr);
        EXPECT_EQ(w.find("Spinner"), nullptr);
        EXPECT_EQ(w.assets().find<AnimationClip>("Pop"), before) << "an earlier clip of the name is back: " << c.what;
        EXPECT_FALSE(w.assets().has<AnimationClip>("Spin")) << c.what;
    }
}
