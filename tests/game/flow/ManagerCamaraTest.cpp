/*
 * Drives ManagerCamara through a World frame by frame and checks where the camera stands during
 * and after its glides between a menu view at height 25 and a field view at the origin. The
 * fixture builds the camera object switched off, fills in the fields and then switches it on, so
 * the manager starts with its positions set. Tests then start a glide directly, by operation name
 * or by enabling a page component, and count frames until the named routine is gone. The second
 * fixture adds a game object and pages, to check that enabling a page both moves the camera and
 * switches the game.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "game/flow/ActiveGame.h"
#include "game/flow/ActiveMenu.h"
#include "game/flow/ManagerCamara.h"

using engine::Vec3;
using game::ActiveGame;
using game::ActiveMenu;
using game::ManagerCamara;

namespace {

constexpr Vec3 kMenu{0, 25, 0};
constexpr Vec3 kField{0, 0, 0};

class CameraFixture : public ::testing::Test {
protected:
    // The quiet flag is set through static calls and so outlives the test; TearDown puts it back
    // to false for whatever runs next.
    void SetUp() override { engine::Log::setQuiet(true); }
    void TearDown() override { engine::Log::setQuiet(false); }
    // The object stays inactive until both positions are in place, so the manager's enabling hooks
    // see them. It begins at (7, 7, 7), which is neither view, so a camera found at the menu view
    // must have been moved by the manager. The size of 6 is what the size test expects to be
    // restored.
    ManagerCamara* makeCamara(Vec3 ini = kMenu, Vec3 fin = kField) {
        auto* o = w.createObject("Main Camera");
        o->tag = "MainCamera";
        o->setActive(false);
        o->transform().setPosition({7, 7, 7});
        cam = o->addComponent<engine::Camera>();
        cam->orthographicSize = 6;
        auto* m = o->addComponent<ManagerCamara>();
        m->posCamaraIni = ini;
        m->posCamaraFin = fin;
        o->setActive(true);
        return m;
    }
    // Needs makeCamara to have run, since cam is null until then.
    Vec3 position() const { return cam->transform().position(); }

    engine::World w;
    engine::LogCapture cap;
    engine::Camera* cam = nullptr;
};

using ManagerCamaraTest = CameraFixture;

TEST_F(ManagerCamaraTest, ANewManagerRegistersAndPutsTheCameraAtTheMenuView) {
    // main is static, so this also requires that no manager of an earlier test is still
    // registered.
    EXPECT_FALSE(ManagerCamara::main);
    auto* m = makeCamara();
    EXPECT_EQ(ManagerCamara::main.get(), m);
    EXPECT_EQ(position(), kMenu);

    // A second manager in a world of its own still places its own camera while the first one is
    // alive.
    engine::World other;
    auto* o = other.createObject("Cam");
    o->setActive(false);
    o->addComponent<engine::Camera>();
    o->addComponent<ManagerCamara>()->posCamaraIni = {3, 4, 5};
    o->setActive(true);
    EXPECT_EQ(o->transform().position(), Vec3(3, 4, 5));
}

// One row of the glide table. steps times dt must come to 0.7 s, as 42 frames of 1/60 or 21 of
// 1/30 do. stepPastHalf is the first step whose progress is above one half; when set it must be at
// least 2, because the test also reads the entry before it.
struct GlideCase {
    double dt;
    float timeScale;
    int steps;
    int stepPastHalf;  // 0: not checked
};

class ManagerCamaraGlide : public CameraFixture, public ::testing::WithParamInterface<GlideCase> {};

// The first step runs inside the start call, then one per frame; the frame after the last step
// ends the routine without moving the camera.
TEST_P(ManagerCamaraGlide, TakesTheSameNumberOfStepsWhateverTheGameTimeScale) {
    const GlideCase c = GetParam();
    auto* m = makeCamara();
    w.clock().timeScale = c.timeScale;
    // One frame of length dt goes by first, so the step taken inside ShowField runs on a clock
    // that has already seen this frame length.
    w.step(c.dt);
    m->ShowField();
    // Progress is 0 at the menu height and 1 at the field; a camera at y = 12.5 gives 0.5. Height
    // alone is enough because the two views differ only in y.
    std::vector<float> progress{(kMenu.y - position().y) / kMenu.y};
    int frames = 0;
    // The limit of 200 turns a routine that never ends into a failed count instead of a hang.
    while (m->isRoutineRunning("ShowFieldRoutine") && frames < 200) {
        w.step(c.dt);
        ++frames;
        progress.push_back((kMenu.y - position().y) / kMenu.y);
    }
    // With 42 steps, one is taken in the call and 41 in the frames after it. Frame 42 only ends
    // the routine, so frames is again 42 while progress holds 43 entries.
    EXPECT_EQ(frames, c.steps);
    EXPECT_NEAR(c.steps * c.dt, 0.7, 1e-9);
    EXPECT_EQ(position(), kField);
    // progress[i] is after step i + 1; the last entry is the ending frame.
    EXPECT_LT(progress[c.steps - 2], 1.0f);
    // Compared exactly, because the last step has to land on the goal and not merely near it.
    EXPECT_EQ(progress[c.steps - 1], 1.0f);
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GE(progress[i], progress[i - 1]);
    if (c.stepPastHalf > 0) {
        // For a value of 22 these read entries 20 and 21, the progress after steps 21 and 22. Step
        // 21 is the middle of 42 and may reach one half but not pass it.
        EXPECT_LE(progress[c.stepPastHalf - 2], 0.5f);
        EXPECT_GT(progress[c.stepPastHalf - 1], 0.5f);
    }
}

// The third row repeats the first with a time scale of 0 and expects the same numbers, so a paused
// game must not hold the glide up.
INSTANTIATE_TEST_SUITE_P(ManagerCamara, ManagerCamaraGlide,
                         ::testing::Values(GlideCase{1.0 / 60, 1, 42, 22}, GlideCase{1.0 / 30, 1, 21, 0},
                                           GlideCase{1.0 / 60, 0, 42, 22}));

TEST_F(ManagerCamaraTest, AGlideThatStartsAtItsGoalStaysThereForItsWholeLength) {
    auto* m = makeCamara();
    w.step(1.0 / 60);
    m->HideField();
    int frames = 0;
    // The routine runs for its time, not for the distance left, so it takes 42 frames even with
    // nothing to cover.
    while (m->isRoutineRunning("HideFieldRoutine") && frames < 200) {
        EXPECT_EQ(position(), kMenu);
        w.step(1.0 / 60);
        ++frames;
    }
    EXPECT_EQ(frames, 42);
    EXPECT_EQ(position(), kMenu);
}

TEST_F(ManagerCamaraTest, TheSizeAtTheStartIsPutBackEveryFrameUntilTheGlideEnds) {
    auto* m = makeCamara();
    w.step(1.0 / 60);
    m->startRoutine(m->ShowFieldRoutine());
    for (int i = 0; i < 41; ++i) {
        // The size is spoiled before each frame, so finding 6 afterwards proves that the routine
        // wrote it in that very frame and kept the value it read at the start.
        cam->orthographicSize = 9;
        w.step(1.0 / 60);
        EXPECT_EQ(cam->orthographicSize, 6) << "frame " << i + 1;
    }
    EXPECT_EQ(position(), kField);
    cam->orthographicSize = 9;
    w.step(1.0 / 60);  // the routine ends in this frame, before writing
    EXPECT_EQ(cam->orthographicSize, 9);
}

TEST_F(ManagerCamaraTest, TwoGlidesAtOnceBothRunToTheirEndAndTheLaterOneWritesLast) {
    auto* m = makeCamara();
    w.step(1.0 / 60);
    m->ShowField();
    m->HideField();
    // Each glide took its first step in its own call, so 41 more frames bring both to step 42 with
    // the routines still alive. HideField was started second and writes second in a frame, which
    // leaves the camera at the menu view.
    for (int i = 0; i < 41; ++i) w.step(1.0 / 60);
    EXPECT_TRUE(m->isRoutineRunning("ShowFieldRoutine"));
    EXPECT_TRUE(m->isRoutineRunning("HideFieldRoutine"));
    EXPECT_EQ(position(), kMenu);
    w.step(1.0 / 60);
    EXPECT_FALSE(m->isRoutineRunning("ShowFieldRoutine"));
    EXPECT_FALSE(m->isRoutineRunning("HideFieldRoutine"));
}

TEST_F(ManagerCamaraTest, ScenesCallShowFieldAndHideFieldByName) {
    auto* m = makeCamara();
    w.step(1.0 / 60);
    EXPECT_TRUE(engine::callOperation(*m, "ShowField"));
    // 41 frames finish the steps and the 42nd ends the routine, so the first glide is gone before
    // the next one starts.
    for (int i = 0; i < 42; ++i) w.step(1.0 / 60);
    EXPECT_EQ(position(), kField);
    EXPECT_TRUE(engine::callOperation(*m, "HideField"));
    for (int i = 0; i < 42; ++i) w.step(1.0 / 60);
    EXPECT_EQ(position(), kMenu);
}

TEST_F(ManagerCamaraTest, WithoutACameraTheGlideIsAConfigurationError) {
    auto* o = w.createObject("NoCamera");
    auto* m = o->addComponent<ManagerCamara>();
    w.step(1.0 / 60);
    // The first step runs inside this call, so the routine fails at once. The error is logged
    // under the routine's name instead of reaching the test, and the routine is no longer running
    // when the call returns.
    m->ShowField();
    EXPECT_FALSE(m->isRoutineRunning("ShowFieldRoutine"));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "Error in ManagerCamara.routine ShowFieldRoutine: ManagerCamara needs a Camera on "
                               "'NoCamera'"}));
}

// Pages carry these; a page's object is switched on and off by its panel.
class PageComponents : public CameraFixture {
protected:
    // The base set-up comes first, then the manager, which has to exist before a page is enabled.
    // The game starts switched off so that ActiveGame turning it on is a visible change.
    void SetUp() override {
        CameraFixture::SetUp();
        camara = makeCamara();
        game = w.createObject("Game");
        game->setActive(false);
        w.step(1.0 / 60);
    }
    // The page is returned still inactive, so Game is set before the enabling hook runs and the
    // test decides when that happens.
    template <class T>
    engine::Object* makePage(const char* name) {
        auto* page = w.createObject(name);
        page->setActive(false);
        page->addComponent<T>()->Game = game;
        return page;
    }
    ManagerCamara* camara = nullptr;
    engine::Object* game = nullptr;
};

using ActiveGameTest = PageComponents;
using ActiveMenuTest = PageComponents;

TEST_F(ActiveGameTest, EachEnableGlidesToTheFieldAndSwitchesTheGameOn) {
    auto* page = makePage<ActiveGame>("PlayPage");
    page->setActive(true);
    EXPECT_TRUE(game->activeSelf());
    EXPECT_TRUE(camara->isRoutineRunning("ShowFieldRoutine"));
    // Already lower without a frame having passed, because enabling the page takes the glide's
    // first step.
    EXPECT_LT(position().y, kMenu.y);
    for (int i = 0; i < 42; ++i) w.step(1.0 / 60);
    EXPECT_EQ(position(), kField);

    // Disabling does nothing; enabling again glides again (here from where it stands).
    page->setActive(false);
    EXPECT_TRUE(game->activeSelf());
    EXPECT_FALSE(camara->isRoutineRunning("ShowFieldRoutine"));
    game->setActive(false);
    page->setActive(true);
    EXPECT_TRUE(game->activeSelf());
    EXPECT_TRUE(camara->isRoutineRunning("ShowFieldRoutine"));
}

TEST_F(ActiveMenuTest, EachEnableGlidesToTheMenuViewAndSwitchesTheGameOff) {
    // The camera is brought to the field and the game switched on first, so that both effects of
    // the menu page are real changes.
    camara->ShowField();
    for (int i = 0; i < 42; ++i) w.step(1.0 / 60);
    game->setActive(true);
    auto* page = makePage<ActiveMenu>("MenuPage");
    page->setActive(true);
    EXPECT_FALSE(game->activeSelf());
    EXPECT_TRUE(camara->isRoutineRunning("HideFieldRoutine"));
    for (int i = 0; i < 42; ++i) w.step(1.0 / 60);
    EXPECT_EQ(position(), kMenu);
    page->setActive(false);
    EXPECT_FALSE(game->activeSelf());
}

TEST_F(ActiveGameTest, WithoutACameraManagerOrAGameTheEnableEndsWithAnError) {
    auto* page = makePage<ActiveGame>("PlayPage");
    page->getComponent<ActiveGame>()->Game = nullptr;
    page->setActive(true);
    // The glide runs although Game is missing, so the hook starts it before it looks at Game.
    EXPECT_TRUE(camara->isRoutineRunning("ShowFieldRoutine"));
    w.destroy(&camara->gameObject());
    w.step(1.0 / 60);
    auto* menu = makePage<ActiveMenu>("MenuPage");
    game->setActive(true);
    menu->setActive(true);
    // Without a manager the hook ends before it reaches Game, and the game stays on.
    EXPECT_TRUE(game->activeSelf());
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{"Error in ActiveGame.OnEnable: ActiveGame: Game is not set on 'PlayPage'",
                                        "Error in ActiveMenu.OnEnable: ActiveMenu: no ManagerCamara in the scene"}));
}

}  // namespace
