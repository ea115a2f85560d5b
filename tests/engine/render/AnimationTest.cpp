/*
 * Checks how animation tracks are evaluated, how a clip writes its values into a hierarchy, and
 * how the Animation component starts, advances, stops and restarts clips. Most tests use slide(),
 * whose x is ten times the clip time, so a position shows directly which time was sampled. Time
 * moves in frames of 1/60 s through World::step(), and AnimationState objects give access to a
 * clip's time and enabled flag. Positions are often set to an odd value such as 42 or 99 to show
 * whether the component still writes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Animation.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// An empty path means the object the clip is sampled on; otherwise names joined by slashes lead
// down to a child.
AnimationTrack track(std::string path, AnimProperty p, std::vector<Keyframe> keys) {
    AnimationTrack t;
    t.path = std::move(path);
    t.property = p;
    t.keys = std::move(keys);
    return t;
}

// Moves x from 0 to 10 over a second: x(t) = 10 t.
std::shared_ptr<AnimationClip> slide(std::string name = "Slide", WrapMode wrap = WrapMode::Once, float length = 0) {
    auto c = std::make_shared<AnimationClip>();
    c->name = std::move(name);
    c->wrapMode = wrap;
    // A length of 0 leaves the end to the last key, 1 s here. A length of 0.5 cuts the slide short
    // at x = 5.
    c->length = length;
    c->tracks.push_back(track("", AnimProperty::PositionX, {{0, 0}, {1, 10}}));
    return c;
}

}  // namespace

TEST(AnimationTrack, InterpolatesLinearlyAndHoldsPastTheEnds) {
    // The first key is not at 0 and two keys share time 1, so the value jumps from 3 to 5 there.
    const AnimationTrack t = track("", AnimProperty::Alpha, {{0.5f, 1}, {1, 3}, {1, 5}, {2, 1}});
    const struct {
        float time, value;
    } cases[] = {
        {0, 1},     {0.5f, 1},  // before and at the first key
        {0.75f, 2},             // between the first two
        {1, 5},                 // two keys at one time: the later one from there on
        {1.5f, 3},  {2, 1},    {9, 1},
    };
    // At 0.75 the value is halfway from 1 to 3, so 2. At 1.5 it is halfway from 5 to 1, so 3,
    // which shows that the later of the twin keys begins the next stretch.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(t.evaluate(c.time), c.value) << "t=" << c.time;

    AnimationClip clip;
    clip.tracks.push_back(t);
    EXPECT_FLOAT_EQ(clip.duration(), 2);  // no length given: the last key
    clip.length = 1.5f;
    EXPECT_FLOAT_EQ(clip.duration(), 1.5f);
}

TEST(AnimationClip, SampleWritesEachPropertyIntoItsTarget) {
    World w;
    Object* root = w.createObject("Root");
    Object* icon = w.createObject("Icon");
    icon->transform().setParent(&root->transform(), false);
    auto* sprite = icon->addComponent<SpriteRenderer>();
    // Four different channel values make it visible if a track writes to the wrong one.
    sprite->color = {0.2f, 0.4f, 0.6f, 1};
    Object* label = w.createObject("Label");
    label->transform().setParent(&icon->transform(), false);
    auto* text = label->addComponent<UIText>();
    auto* rect = label->addComponent<RectTransform>();
    root->transform().localRotation = Quat::euler(10, 0, 0);

    AnimationClip clip;
    clip.tracks = {
        track("", AnimProperty::PositionY, {{0, 0}, {1, 4}}),
        track("", AnimProperty::ScaleX, {{0, 1}, {1, 3}}),
        track("", AnimProperty::RotationZ, {{0, 0}, {1, 90}}),
        track("Icon", AnimProperty::Alpha, {{0, 1}, {1, 0}}),
        track("Icon", AnimProperty::ColorR, {{0, 1}}),
        track("Icon/Label", AnimProperty::Alpha, {{0, 0}, {1, 1}}),
        track("Icon/Label", AnimProperty::AnchoredX, {{0, -100}, {1, 100}}),
        track("Missing/Child", AnimProperty::PositionX, {{0, 7}}),  // skipped
    };
    // Half a second is the middle of the two-key tracks, so the expected values are averages: y (0
    // + 4) / 2 = 2, scale (1 + 3) / 2 = 2, anchored x (-100 + 100) / 2 = 0. The track with one key
    // holds its value throughout.
    clip.sample(*root, 0.5f);

    EXPECT_FLOAT_EQ(root->transform().localPosition.y, 2);
    EXPECT_FLOAT_EQ(root->transform().localScale.x, 2);
    const Quat expected = Quat::euler(10, 0, 45);  // the x angle stays
    EXPECT_NEAR(root->transform().localRotation.x, expected.x, 1e-5f);
    EXPECT_NEAR(root->transform().localRotation.z, expected.z, 1e-5f);
    EXPECT_NEAR(root->transform().localRotation.w, expected.w, 1e-5f);
    EXPECT_FLOAT_EQ(sprite->color.a, 0.5f);
    EXPECT_FLOAT_EQ(sprite->color.r, 1);
    EXPECT_FLOAT_EQ(sprite->color.g, 0.4f);  // channels without a track are kept
    EXPECT_FLOAT_EQ(text->color.a, 0.5f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0);
}

TEST(Animation, OnceClipSamplesOnTheWayAndStopsAfterItsLength) {
    World w;
    Object* o = w.createObject("Mover");
    auto* anim = o->addComponent<Animation>();
    // Without this the clip could start by itself, and the test would not show that play() does
    // it.
    anim->playAutomatically = false;
    anim->clip = slide("Slide", WrapMode::Once, 0.5f);
    ASSERT_TRUE(anim->play("Slide"));
    EXPECT_FLOAT_EQ(o->transform().localPosition.x, 0);  // first pose at once

    // 15 frames are 0.25 s, so x is 2.5.
    for (int i = 0; i < 15; ++i) w.step(kFrame);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_TRUE(anim->isPlaying("Slide"));
    EXPECT_NEAR(anim->state("Slide")->time, 0.25f, 1e-4f);
    EXPECT_NEAR(o->transform().localPosition.x, 2.5f, 1e-3f);

    // That makes 28 frames, and the clip's 0.5 s take 30.
    for (int i = 0; i < 13; ++i) w.step(kFrame);
    EXPECT_TRUE(anim->isPlaying()) << "still two frames to go";
    // One frame more than needed, since the summed frame times may land just short of 0.5.
    for (int i = 0; i < 3; ++i) w.step(kFrame);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_FALSE(anim->state()->enabled);
    EXPECT_NEAR(o->transform().localPosition.x, 5, 1e-4f) << "the final pose is applied before it stops";
    EXPECT_FLOAT_EQ(anim->state()->length(), 0.5f);

    // Stopped, it no longer writes.
    o->transform().localPosition.x = 42;
    w.step(kFrame);
    EXPECT_FLOAT_EQ(o->transform().localPosition.x, 42);
}

// An animation that has played out stops looking at its states (and leaves the frame's update
// pass) until it is played again; every
// way of starting a clip again still gets it going: play(), and enabling a state through a
// pointer from state(), whether taken before the clip ended or after.
TEST(Animation, APlayedOutAnimationStartsAgainByAnyWayOfEnablingAClip) {
    World w;
    Object* o = w.createObject("Mover");
    auto* anim = o->addComponent<Animation>();
    anim->playAutomatically = false;
    anim->clip = slide("Slide", WrapMode::Once, 0.25f);
    // 40 frames are about 0.67 s, well past the clip's 0.25 s. An ASSERT that fails in here leaves
    // only the lambda, and the test goes on.
    auto playOut = [&] {
        for (int i = 0; i < 40; ++i) w.step(kFrame);
        ASSERT_FALSE(anim->isPlaying());
        o->transform().localPosition.x = 42;
        for (int i = 0; i < 3; ++i) w.step(kFrame);
        ASSERT_FLOAT_EQ(o->transform().localPosition.x, 42) << "played out, it writes nothing";
    };
    // Six frames are 0.1 s, so x is 1 only if the clip began again at time 0. Enabling a state
    // thus relies on its time having been rewound when the clip ended.
    auto expectMoving = [&](const char* how) {
        for (int i = 0; i < 6; ++i) w.step(kFrame);
        EXPECT_TRUE(anim->isPlaying()) << how;
        EXPECT_NEAR(o->transform().localPosition.x, 1.0f, 1e-3f) << how << ": 0.1 s into the clip";
    };

    ASSERT_TRUE(anim->play());
    playOut();
    // This must come before the first call of state(). Once a state pointer is out, its flag can
    // be set without the component being told, so it may have to keep watching.
    EXPECT_FALSE(anim->updating()) << "played out, with no state handed out: out of the frame's pass";
    ASSERT_TRUE(anim->play());
    EXPECT_TRUE(anim->updating());
    expectMoving("played again");

    AnimationState* early = anim->state();  // taken while it plays
    playOut();
    // Nothing is called on the component here; it has to find the changed flag by itself in a
    // later frame.
    early->enabled = true;
    expectMoving("enabled through a pointer taken before it ended");

    playOut();
    anim->state()->enabled = true;
    expectMoving("enabled through a pointer taken after it ended");

    // New clip fields rebuild the states; a pointer to the new state works the same way.
    playOut();
    anim->clip = slide("Other", WrapMode::Once, 0.25f);
    // The changed clip field is taken up during a step, so the new state is fetched after it. From
    // here on only the rebuilt pointer is used.
    w.step(kFrame);
    AnimationState* rebuilt = anim->state("Other");
    ASSERT_NE(rebuilt, nullptr);
    playOut();
    rebuilt->enabled = true;
    expectMoving("a rebuilt state enabled through its pointer");
}

TEST(Animation, WrapModesAndClocks) {
    World w;
    auto make = [&](WrapMode mode, bool unscaled) {
        Object* o = w.createObject("O");
        auto* a = o->addComponent<Animation>();
        a->clip = slide("S", mode);
        a->unscaledTime = unscaled;
        EXPECT_TRUE(a->play());
        return a;
    };
    Animation* loop = make(WrapMode::Loop, false);
    Animation* ping = make(WrapMode::PingPong, false);
    Animation* clamp = make(WrapMode::ClampForever, false);
    Animation* real = make(WrapMode::ClampForever, true);
    // After 1.25 s of a 1 s clip, Loop is at 0.25 (x 2.5), PingPong is on its way back at 0.75 (x
    // 7.5), and ClampForever holds x 10 and still counts as playing.
    for (int i = 0; i < 75; ++i) w.step(kFrame);  // 1.25 s

    EXPECT_TRUE(loop->isPlaying());
    EXPECT_NEAR(loop->transform().localPosition.x, 2.5f, 1e-3f);
    EXPECT_NEAR(ping->transform().localPosition.x, 7.5f, 1e-3f);
    EXPECT_TRUE(clamp->isPlaying());
    EXPECT_NEAR(clamp->transform().localPosition.x, 10, 1e-4f);

    // Game time stands still; the unscaled clip goes on.
    real->state()->time = 0;
    clamp->state()->time = 0;
    Time::setTimeScale(0);
    // Half a second of real time takes the unscaled clip to x 5. The clamped one goes from 10 to
    // 0, so it still writes its pose although its time does not advance.
    for (int i = 0; i < 30; ++i) w.step(kFrame);
    EXPECT_NEAR(clamp->transform().localPosition.x, 0, 1e-4f);
    EXPECT_NEAR(real->transform().localPosition.x, 5, 1e-3f);
}

TEST(Animation, PlayByNameRewindsTheOthersAndRefusesUnknownNames) {
    World w;
    Object* o = w.createObject("Panel");
    auto* anim = o->addComponent<Animation>();
    anim->playAutomatically = false;
    anim->clip = slide("Show");
    // Show is listed twice as the same clip, while the two Hide clips are separate objects with
    // one name. Both count once, so the name decides.
    anim->clips = {anim->clip, slide("Hide"), slide("Hide")};  // repeats count once
    EXPECT_EQ(anim->clipCount(), 2);
    EXPECT_EQ(anim->state("Nope"), nullptr);

    ASSERT_TRUE(anim->play("Show"));
    for (int i = 0; i < 6; ++i) w.step(kFrame);
    EXPECT_FALSE(anim->play("Nope"));
    EXPECT_TRUE(anim->isPlaying("Show")) << "an unknown name changes nothing";
    EXPECT_GT(anim->state("Show")->time, 0);

    // Starting one clip stops the other and puts its time back to 0, so a later play("Show")
    // begins at its start.
    ASSERT_TRUE(anim->play("Hide"));
    EXPECT_FALSE(anim->isPlaying("Show"));
    EXPECT_EQ(anim->state("Show")->time, 0);
    EXPECT_TRUE(anim->isPlaying("Hide"));

    // A time set from outside is what sample() applies.
    anim->state("Hide")->time = 0.3f;
    // sample() writes the pose at once, with no step: 0.3 s gives x 3.
    anim->sample();
    EXPECT_NEAR(o->transform().localPosition.x, 3, 1e-4f);

    // Switching the object off rewinds and stops every clip.
    for (int i = 0; i < 3; ++i) w.step(kFrame);
    o->setActive(false);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->state("Hide")->time, 0);
}

TEST(Animation, AutoPlayStartsInEveryCloneOfATemplate) {
    World w;
    Object* tpl = w.createTemplate("Pop");
    auto* tplAnim = tpl->addComponent<Animation>();
    tplAnim->clip = slide("Pop", WrapMode::Once, 0.5f);
    // The template must keep this value. A clone that applied its first pose shows 0 instead, so
    // the two cannot be confused.
    tpl->transform().localPosition.x = 99;

    Object* a = w.instantiate(*tpl);
    // One clone exists before this frame and one is made after it, and both must be playing
    // without a further step.
    w.step(kFrame);
    Object* b = w.instantiate(*tpl);
    auto* animA = a->getComponent<Animation>();
    auto* animB = b->getComponent<Animation>();
    EXPECT_TRUE(animA->isPlaying());
    EXPECT_TRUE(animB->isPlaying());
    EXPECT_FLOAT_EQ(b->transform().localPosition.x, 0) << "the clone shows the first pose in its creation frame";
    EXPECT_FALSE(tplAnim->isPlaying());
    EXPECT_FLOAT_EQ(tpl->transform().localPosition.x, 99);

    // 40 frames are about 0.67 s, longer than the 0.5 s clip, so both clones have run out.
    for (int i = 0; i < 40; ++i) w.step(kFrame);
    EXPECT_FALSE(animA->isPlaying());
    EXPECT_FALSE(animB->isPlaying());

    // A template that does not play by itself gives clones that wait.
    tplAnim->playAutomatically = false;
    EXPECT_FALSE(w.instantiate(*tpl)->getComponent<Animation>()->isPlaying());
}
