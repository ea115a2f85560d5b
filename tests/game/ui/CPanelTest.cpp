/*
 * Steps a world in exact 1/64 s frames and checks how a CPanel switches its object on and off
 * around its show and hide clips. A request through SetActive starts a clip, the following world
 * steps carry it on, and its end switches the object off if it was a hide. The static uiAnimation
 * counts panels with a clip in progress; it is shared by all panels and outlives a test, so the
 * fixture zeroes it first. The clips move the x scale, which the tests read as the clip's
 * position.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render/Animation.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "game/ui/CPanel.h"

using engine::AnimationClip;
using engine::AnimProperty;
using game::CPanel;

namespace {

// An exact binary step, so clip times add up without rounding: 32 steps make 0.5 s.
constexpr double kStep = 1.0 / 64;

// One track with two keys, so the x scale tells how far the clip has come: in the 0.5 s clip from
// 0 to 1, a scale of 0.5 means 0.25 s.
std::shared_ptr<AnimationClip> scaleClip(const std::string& name, float from, float to, float length = 0.5f) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->tracks.push_back({"", AnimProperty::ScaleX, {{0, from}, {length, to}}});
    return clip;
}

class CPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        CPanel::uiAnimation = 0;
        // Some tests provoke errors on purpose and read them through the capture. Quiet is a
        // static setting, so TearDown has to switch it back for the tests that follow.
        engine::Log::setQuiet(true);
    }
    void TearDown() override { engine::Log::setQuiet(false); }

    // The animation component comes first, as on the scenes' panels, so it runs before the panel.
    CPanel* makePanel(const std::string& name, const std::string& show, const std::string& hide,
                      std::vector<engine::Asset<AnimationClip>> clips = {scaleClip("show", 0, 1),
                                                                         scaleClip("hide", 1, 0)}) {
        auto* o = w.createObject(name);
        // The object is left inactive on return, so a panel starts off and the first
        // SetActive(true) is a real change.
        o->setActive(false);
        auto* anim = o->addComponent<engine::Animation>();
        anim->clips = std::move(clips);
        auto* p = o->addComponent<CPanel>();
        p->show = show;
        p->hide = hide;
        return p;
    }
    void frames(int n, double dt = kStep) {
        for (int i = 0; i < n; ++i) w.step(dt);
    }
    static bool on(const CPanel* p) { return p->gameObject().activeSelf(); }
    static float scaleX(const CPanel* p) { return p->transform().localScale.x; }

    engine::World w;
    engine::LogCapture cap;
};

TEST_F(CPanelTest, GoesOffShowingAtRestHidingOff) {
    auto* p = makePanel("Panel", "show", "hide");
    w.step(kStep);
    EXPECT_FALSE(on(p));
    EXPECT_EQ(p->currentClipName(), "");

    p->SetActive(true);
    EXPECT_TRUE(on(p));
    EXPECT_EQ(p->currentClipName(), "show");
    EXPECT_EQ(CPanel::uiAnimation, 1);
    EXPECT_EQ(scaleX(p), 0) << "the first pose is applied at once";
    // 16 steps of 1/64 s are 0.25 s, half the clip. A second advance by the Animation component in
    // the same frame would show as a scale above 0.5.
    frames(16);
    EXPECT_EQ(scaleX(p), 0.5f) << "the panel alone advances its clip";
    // 31 steps in all are still short of 0.5 s; the 32nd reaches it, ends the clip and gives the
    // count back.
    frames(15);
    EXPECT_EQ(p->currentClipName(), "show");
    frames(1);
    EXPECT_EQ(p->currentClipName(), "");
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_EQ(scaleX(p), 1);

    p->SetActive(true);  // already on: nothing
    EXPECT_EQ(p->currentClipName(), "");
    EXPECT_EQ(CPanel::uiAnimation, 0);

    p->SetActive(false);
    EXPECT_TRUE(on(p)) << "stays on until the hide clip ends";
    EXPECT_EQ(p->currentClipName(), "hide");
    EXPECT_EQ(CPanel::uiAnimation, 1);
    frames(10);
    p->SetActive(true);  // still on while hiding: ignored
    EXPECT_EQ(p->currentClipName(), "hide");
    // 10 and 21 frames make 31, so the hide is one frame from its end. Had the ignored request
    // restarted or replaced the clip, the next frame would not switch the panel off.
    frames(21);
    EXPECT_TRUE(on(p));
    frames(1);
    EXPECT_FALSE(on(p));
    EXPECT_EQ(p->currentClipName(), "");
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_EQ(scaleX(p), 0);

    // The show clip starts from its beginning again.
    p->SetActive(true);
    EXPECT_EQ(scaleX(p), 0);
    frames(32);
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(CPanelTest, WithoutClipsThePanelSwitchesAtOnceAndCountsNothing) {
    // The Animation still holds both clips, but the panel names neither, so there is nothing to
    // wait for and the count is not touched.
    auto* p = makePanel("Panel", "", "");
    p->SetActive(true);
    EXPECT_TRUE(on(p));
    EXPECT_EQ(p->currentClipName(), "");
    EXPECT_EQ(CPanel::uiAnimation, 0);
    p->SetActive(false);
    EXPECT_FALSE(on(p));
    EXPECT_EQ(CPanel::uiAnimation, 0);
}

// One frame length and time scale, with the number of frames the 0.5 s show clip should then need.
struct PacingCase {
    const char* name;
    double dt;
    float timeScale;
    int framesToRest;  // frames after the show request until the show clip has ended
};

class CPanelPacing : public CPanelTest, public ::testing::WithParamInterface<PacingCase> {};

// Each step adds the unscaled frame time, capped by the maximum step (1/3 s): a 0.5 s clip at
// one frame a second takes two frames after the uncounted first step, not zero.
TEST_P(CPanelPacing, StepsOnUnscaledTimeCappedByTheMaximumStep) {
    const PacingCase c = GetParam();
    auto* p = makePanel("Panel", "show", "hide");
    w.clock().timeScale = c.timeScale;
    w.step(c.dt);
    p->SetActive(true);
    int n = 0;
    // Counts frames until the clip has ended; the limit of 1000 turns a clip that never ends into
    // a failed count, not a hang.
    while (!p->currentClipName().empty() && n < 1000) {
        w.step(c.dt);
        ++n;
    }
    EXPECT_EQ(n, c.framesToRest);
    EXPECT_EQ(CPanel::uiAnimation, 0);
}

// The paused rows expect the same counts as the running ones, since a time scale of 0 must not
// hold a panel clip. The names become test name suffixes, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(CPanel, CPanelPacing,
                         ::testing::Values(PacingCase{"Running", kStep, 1, 32}, PacingCase{"Paused", kStep, 0, 32},
                                           PacingCase{"OneFrameASecond", 1.0, 1, 2},
                                           PacingCase{"PausedOneFrameASecond", 1.0, 0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CPanelTest, AShowClipThatEndsInItsFirstStepLeavesTheCountAsItWas) {
    auto* busy = makePanel("Busy", "show", "hide");
    auto* quick = makePanel("Quick", "show", "hide", {scaleClip("show", 0, 1, 0.01f), scaleClip("hide", 1, 0)});
    w.step(kStep);
    busy->SetActive(true);
    ASSERT_EQ(CPanel::uiAnimation, 1);
    // The clip lasts 0.01 s, less than one 1/64 s frame, and is over when SetActive returns. The
    // count must then stay at the busy panel's 1: a share left behind would make it 2 for good,
    // and one given back without being taken would make it 0.
    quick->SetActive(true);
    EXPECT_TRUE(on(quick));
    EXPECT_EQ(quick->currentClipName(), "");
    EXPECT_EQ(scaleX(quick), 1) << "the clip's last pose";
    EXPECT_EQ(CPanel::uiAnimation, 1);
    frames(32);
    EXPECT_EQ(CPanel::uiAnimation, 0);
}

TEST_F(CPanelTest, APanelWhoseShowAndHideAreOneClipGoesOffAtTheEndOfItsShow) {
    auto* p = makePanel("Panel", "pop", "pop", {scaleClip("pop", 0, 1)});
    w.step(kStep);
    p->SetActive(true);
    frames(31);
    EXPECT_TRUE(on(p));
    frames(1);
    // The end of the shared clip is treated as the end of a hide, so 32 frames after a show
    // request the panel is off.
    EXPECT_FALSE(on(p));
    EXPECT_EQ(CPanel::uiAnimation, 0);
}

// Each panel holds at most one share of the count, and gives it back however its clip stops:
// a hide over a running show, or its object switched off or destroyed from outside.
TEST_F(CPanelTest, APanelGivesItsShareOfTheCountBackHoweverItsClipStops) {
    auto* a = makePanel("A", "show", "hide");
    auto* b = makePanel("B", "show", "hide");
    auto* c = makePanel("C", "show", "hide");
    w.step(kStep);
    a->SetActive(true);
    b->SetActive(true);
    c->SetActive(true);
    frames(5);
    ASSERT_EQ(CPanel::uiAnimation, 3);

    a->SetActive(false);
    EXPECT_EQ(a->currentClipName(), "hide");
    // The hide takes over the share the running show held, so the count stays at 3 and does not
    // become 4.
    EXPECT_EQ(CPanel::uiAnimation, 3);

    b->gameObject().setActive(false);
    EXPECT_EQ(CPanel::uiAnimation, 2);
    // This switches the object itself, not the panel, so no show clip starts and no share is
    // taken.
    b->gameObject().setActive(true);
    EXPECT_EQ(b->currentClipName(), "") << "back on, at rest";

    w.destroy(&c->gameObject());
    w.step(kStep);
    EXPECT_EQ(CPanel::uiAnimation, 1);

    // With the step just run, this makes the 32 frames that A's hide clip needs.
    frames(31);
    EXPECT_FALSE(on(a));
    EXPECT_EQ(CPanel::uiAnimation, 0);
}

TEST_F(CPanelTest, AClipThePanelCannotPlayEndsTheRequestBeforeAnythingChanges) {
    auto* noClip = makePanel("NoClip", "entrar", "hide");
    auto* noAnimation = w.createObject("NoAnimation");
    noAnimation->setActive(false);
    auto* bare = noAnimation->addComponent<CPanel>();
    bare->show = "show";
    // The call returns true although the request fails: the operation was found, and its error
    // goes to the log under the operation's name. The objects stay off and the count at 0 because
    // the clip is checked before either changes.
    EXPECT_TRUE(engine::callOperation(*noClip, "SetActive", true));
    EXPECT_TRUE(engine::callOperation(*bare, "SetActive", true));
    EXPECT_FALSE(on(noClip));
    EXPECT_FALSE(on(bare));
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{"Error in CPanel.SetActive: CPanel: no clip \"entrar\" on 'NoClip'",
                                        "Error in CPanel.SetActive: CPanel needs an Animation on 'NoAnimation'"}));
}

}  // namespace
