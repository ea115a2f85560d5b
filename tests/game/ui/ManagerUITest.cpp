/*
 * Checks how ManagerUI moves between pages made of CPanels, with sound, camera and clock in one
 * world. The fixture sets up audio first, then the panels, then the manager, whose first frame
 * builds its tables and requests the default page. A page request is refused while a panel clip is
 * running, so tests call settle between requests, which steps the world until the static
 * CPanel::uiAnimation is back to 0. Clicks are counted from the audio events the world has
 * recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/log.h"
#include "engine/render/Animation.h"
#include "engine/render/Camera.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "engine/services/Application.h"
#include "game/audio/ManagerAudio.h"
#include "game/flow/ManagerCamara.h"
#include "game/ui/ManagerUI.h"

using engine::AnimationClip;
using engine::AnimProperty;
using game::CPanel;
using game::ManagerUI;
using game::Page;

namespace {

constexpr double kStep = 1.0 / 64;  // exact: 32 steps make a 0.5 s clip

// All clips last 0.5 s, so panels asked to move in the same frame also come to rest in the same
// frame.
std::shared_ptr<AnimationClip> scaleClip(const std::string& name, float from, float to) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->tracks.push_back({"", AnimProperty::ScaleX, {{0, from}, {0.5f, to}}});
    return clip;
}

class ManagerUITest : public ::testing::Test {
protected:
    void SetUp() override {
        // The count is static, and a test may end with clips still running; a leftover would make
        // the next test's page requests look busy.
        CPanel::uiAnimation = 0;
        engine::Log::setQuiet(true);
        auto* audio = w.createObject("Audio");
        // Kept inactive until the sound group is in place, so ManagerAudio finds its sources and
        // its click when it wakes.
        audio->setActive(false);
        audio->addComponent<engine::AudioSource>();
        audio->addComponent<engine::AudioSource>();
        // 441 zero samples at 44100 a second are 10 ms of silence. What counts is the clip's name,
        // which clicks() looks for in the events.
        auto click = std::make_shared<engine::AudioClip>(engine::AudioClip{"click", 44100, 1, std::vector<float>(441)});
        audio->addComponent<game::ManagerAudio>()->soundGroups = {{game::tipoSonido::CLICK2, click}};
        audio->setActive(true);
    }
    void TearDown() override { engine::Log::setQuiet(false); }

    // Panels start off, as on the scenes' pages.
    CPanel* panel(const std::string& name, bool clips = true) {
        auto* o = w.createObject(name);
        o->setActive(false);
        o->addComponent<engine::Animation>()->clips = {scaleClip("show", 0, 1), scaleClip("hide", 1, 0)};
        auto* p = o->addComponent<CPanel>();
        // Without names the panel switches at once and adds nothing to the count, although its
        // Animation holds the same clips.
        if (clips) {
            p->show = "show";
            p->hide = "hide";
        }
        return p;
    }

    // Wakes the manager and runs its first frame.
    ManagerUI* makeUI(std::vector<Page> pages, std::string defaultPage) {
        auto* o = w.createObject("Pages");
        o->setActive(false);
        ui = o->addComponent<ManagerUI>();
        ui->pages = std::move(pages);
        ui->defaultPage = std::move(defaultPage);
        o->setActive(true);
        // The pages must be set before this frame, as it builds the tables from them and shows the
        // default page. The panels' clips are still running when the helper returns.
        w.step(kStep);
        return ui;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) w.step(kStep);
    }
    // Until every panel clip has ended.
    void settle() {
        // 200 frames are just over 3 s, far longer than any clip here, so a count that never falls
        // to 0 ends in a failure and not in a hang. The assertion leaves only this helper; the
        // test goes on, marked as failed.
        for (int i = 0; i < 200 && CPanel::uiAnimation > 0; ++i) w.step(kStep);
        ASSERT_EQ(CPanel::uiAnimation, 0);
    }
    // Counts every click since the world was made, including the one for the default page, so
    // tests compare against that start or take a difference.
    std::size_t clicks() {
        const auto& e = w.audio().events();
        return static_cast<std::size_t>(std::count_if(e.begin(), e.end(), [](const engine::AudioEvent& a) {
            return a.kind == engine::AudioEventKind::OneShot && a.clip == "click";
        }));
    }
    static bool on(const CPanel* p) { return p->gameObject().activeSelf(); }

    // Three pages: Menu (title, play), Options (title, back) sharing the title, GameOver (scores).
    void threePages(const std::string& defaultPage = "Menu") {
        // Title is one panel listed on two pages, and Back is the one without clips; several tests
        // rest on these two.
        title = panel("Title");
        play = panel("Play");
        back = panel("Back", false);
        scores = panel("Scores");
        makeUI({{"Menu", false, {title, play}}, {"Options", true, {title, back}}, {"GameOver", false, {scores}}},
               defaultPage);
    }

    engine::World w;
    engine::LogCapture cap;
    ManagerUI* ui = nullptr;
    CPanel* title = nullptr;
    CPanel* play = nullptr;
    CPanel* back = nullptr;
    CPanel* scores = nullptr;
};

TEST_F(ManagerUITest, TheFirstFrameBuildsTheTablesAndShowsTheDefaultPageWithAClick) {
    threePages();
    EXPECT_EQ(ManagerUI::main.get(), ui);
    EXPECT_EQ(ui->currentPage, "Menu");
    EXPECT_EQ(ui->previousPage, "");
    EXPECT_EQ(clicks(), 1u);
    EXPECT_TRUE(on(title));
    EXPECT_TRUE(on(play));
    EXPECT_FALSE(on(back));
    // Title and Play each run a show clip; the other two panels were off already and add nothing.
    EXPECT_EQ(CPanel::uiAnimation, 2);

    ASSERT_EQ(ui->dPages.size(), 3u);
    // The tables are keyed by page name and then by the name of the panel's object, so a shared
    // panel appears under each of its pages. The flag in the middle of each Page goes to
    // dPagesOffBack.
    EXPECT_EQ(ui->dPages.at("Options").at("Back"), back);
    EXPECT_EQ(ui->dPages.at("Options").at("Title"), title);
    EXPECT_EQ(ui->dPagesOffBack,
              (std::map<std::string, bool>{{"GameOver", false}, {"Menu", false}, {"Options", true}}));
}

TEST_F(ManagerUITest, GameOverIsShownWithoutAClick) {
    threePages("GameOver");
    EXPECT_EQ(ui->currentPage, "GameOver");
    EXPECT_TRUE(on(scores));
    EXPECT_EQ(clicks(), 0u);
    settle();
    ui->ShowPage("Menu");
    EXPECT_EQ(clicks(), 1u);
    settle();
    ui->ShowPage("GameOver");
    EXPECT_EQ(ui->currentPage, "GameOver");
    // Still the one click made for Menu: the exemption holds for a later request as well as for
    // the default page.
    EXPECT_EQ(clicks(), 1u);
}

TEST_F(ManagerUITest, AnAcceptedPageHidesEveryPanelThenShowsItsOwn) {
    threePages();
    settle();
    ui->ShowPage("GameOver");
    EXPECT_EQ(ui->currentPage, "GameOver");
    EXPECT_EQ(ui->previousPage, "Menu");
    EXPECT_EQ(title->currentClipName(), "hide");
    EXPECT_EQ(play->currentClipName(), "hide");
    EXPECT_EQ(scores->currentClipName(), "show");
    EXPECT_FALSE(on(back));
    // Two hide clips and one show clip run together. The new page does not wait for the old one to
    // leave, and Back, already off, takes no share.
    EXPECT_EQ(CPanel::uiAnimation, 3);
    settle();
    EXPECT_FALSE(on(title));
    EXPECT_FALSE(on(play));
    EXPECT_TRUE(on(scores));
}

// Every refusal but "no page" clicks first; none changes the pages or the panels.
TEST_F(ManagerUITest, RefusedRequestsClickAndChangeNothing) {
    threePages();
    struct Case {
        const char* what;
        std::string page;
        bool busy;
        std::size_t clicks;
    };
    // The busy case has to come first: the default page's clips are still running then, and the
    // later cases settle before they ask.
    const std::vector<Case> cases{
        {"a clip is running", "Options", true, 1},
        {"the page is current", "Menu", false, 1},
        {"the page is unknown", "Creditos", false, 1},
        {"no page", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.busy) settle();
        ASSERT_EQ(CPanel::uiAnimation > 0, c.busy);
        const std::size_t before = clicks();
        ui->ShowPage(c.page);
        // A difference, because the clicks of the default page and of the earlier cases are still
        // among the events.
        EXPECT_EQ(clicks() - before, c.clicks);
        EXPECT_EQ(ui->currentPage, "Menu");
        EXPECT_EQ(ui->previousPage, "");
        EXPECT_TRUE(on(title));
        EXPECT_TRUE(on(play));
        EXPECT_FALSE(on(back));
    }
    // A refused request is an ordinary outcome and logs nothing, not even for an unknown page.
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(ManagerUITest, APanelOnBothPagesThatIsStillHidingIgnoresTheShowAndGoesOff) {
    threePages();
    settle();
    ui->ShowPage("Options");
    EXPECT_EQ(title->currentClipName(), "hide") << "hidden by the page change, then asked to show";
    EXPECT_TRUE(on(back)) << "no show clip: on at once";
    // Title and Play are both hiding. Title's ignored show request adds no share of its own, and
    // Back has no clip to count.
    EXPECT_EQ(CPanel::uiAnimation, 2);
    settle();
    EXPECT_FALSE(on(title));
    EXPECT_FALSE(on(play));
    EXPECT_TRUE(on(back));
    EXPECT_EQ(ui->currentPage, "Options");
}

TEST_F(ManagerUITest, ShowPreviousPageGoesBackAndSwapsTheTwoNames) {
    threePages();
    settle();
    // With no previous page the request carries an empty name, which is refused before the click.
    ui->ShowPreviousPage();  // none yet: no click, nothing
    EXPECT_EQ(clicks(), 1u);
    EXPECT_EQ(ui->currentPage, "Menu");

    ui->ShowPage("GameOver");
    settle();
    ui->ShowPreviousPage();
    EXPECT_EQ(ui->currentPage, "Menu");
    EXPECT_EQ(ui->previousPage, "GameOver");
    // One click for the default page and one for the return to Menu; the GameOver page in between
    // made none.
    EXPECT_EQ(clicks(), 2u);
    settle();
    EXPECT_TRUE(on(title));
    EXPECT_TRUE(on(play));
    EXPECT_FALSE(on(scores));
}

TEST_F(ManagerUITest, HideAllHidesEveryShownPanelAndKeepsThePageNames) {
    threePages("Options");
    settle();
    ui->HideAll();
    EXPECT_EQ(title->currentClipName(), "hide");
    EXPECT_FALSE(on(back)) << "no hide clip: off at once";
    EXPECT_FALSE(on(play));
    // Only Title is counted: Back went off without a clip, and Play was not shown on this page.
    EXPECT_EQ(CPanel::uiAnimation, 1);
    settle();
    EXPECT_FALSE(on(title));
    EXPECT_EQ(ui->currentPage, "Options");
}

TEST_F(ManagerUITest, SetPauseStopsGameTimeWhilePanelClipsPlayOn) {
    threePages();
    ui->SetPause(true);
    EXPECT_EQ(w.clock().timeScale, 0);
    // 32 frames are the full length of the show clips, which end on time although game time stands
    // still.
    frames(32);
    EXPECT_EQ(CPanel::uiAnimation, 0);
    EXPECT_EQ(title->transform().localScale.x, 1);
    // That frame ran before the pause, so the clock stays at 1/64 s through all 32 frames after
    // it.
    EXPECT_EQ(w.clock().time, kStep) << "only the first frame counted";
    ui->SetPause(false);
    EXPECT_EQ(w.clock().timeScale, 1);
}

TEST_F(ManagerUITest, QuitGameGlidesTheCameraToTheMenuViewAndTheAppRunsOn) {
    auto* camObject = w.createObject("Main Camera");
    camObject->setActive(false);
    camObject->addComponent<engine::Camera>();
    auto* camara = camObject->addComponent<game::ManagerCamara>();
    camObject->setActive(true);
    threePages();
    camara->ShowField();
    // 64 steps are one second, enough for the glide to finish. It lands exactly on its end
    // position, which is why the positions can be compared for equality.
    for (int i = 0; i < 64; ++i) w.step(kStep);
    ASSERT_EQ(camObject->transform().position(), camara->posCamaraFin);

    ui->QuitGame();
    // Quitting here is a camera move: the glide back starts at once, while the application is not
    // asked to quit and the page stays the same.
    EXPECT_TRUE(camara->isRoutineRunning("HideFieldRoutine"));
    for (int i = 0; i < 64; ++i) w.step(kStep);
    EXPECT_EQ(camObject->transform().position(), camara->posCamaraIni);
    EXPECT_FALSE(w.application().quitRequested);
    EXPECT_EQ(ui->currentPage, "Menu");

    w.destroy(camObject);
    w.step(kStep);
    // With the camera gone the operation fails, but the call by name still returns true and the
    // error becomes a log line.
    EXPECT_TRUE(engine::callOperation(*ui, "QuitGame"));
    EXPECT_EQ(cap.lines(),
              (std::vector<std::string>{"Error in ManagerUI.QuitGame: QuitGame: no ManagerCamara in the scene"}));
}

TEST_F(ManagerUITest, SceneControlsCallTheOperationsByName) {
    threePages();
    settle();
    EXPECT_TRUE(engine::callOperation(*ui, "ShowPage", "Options"));
    // Without this the next request would meet running clips and be refused, leaving Options as
    // the current page.
    settle();
    EXPECT_EQ(ui->currentPage, "Options");
    EXPECT_TRUE(engine::callOperation(*ui, "ShowPreviousPage"));
    settle();
    EXPECT_EQ(ui->currentPage, "Menu");
    EXPECT_TRUE(engine::callOperation(*ui, "SetPause", true));
    EXPECT_EQ(w.clock().timeScale, 0);
    EXPECT_TRUE(engine::callOperation(*ui, "SetPause", false));
    EXPECT_EQ(w.clock().timeScale, 1);
    EXPECT_TRUE(engine::callOperation(*ui, "HideAll"));
    settle();
    EXPECT_FALSE(on(title));
    EXPECT_TRUE(cap.lines().empty());
}

// One kind of name clash in the page list and the single log line it must produce.
struct DuplicateCase {
    const char* name;
    bool samePageName;  // else two panels of one page share an object name
    const char* error;
};

class ManagerUIDuplicates : public ManagerUITest, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(ManagerUIDuplicates, StopTheTablesWithAnErrorAndShowNoDefaultPage) {
    const DuplicateCase c = GetParam();
    auto* a = panel("Title");
    // Only one name clashes in each case: equal page names come with different panel names, and
    // equal panel names with different page names. In the second case the first panel is also on
    // both pages, which is allowed; the clash is between two panels within Menu.
    auto* b = panel(c.samePageName ? "Play" : "Title");
    if (c.samePageName)
        makeUI({{"Menu", false, {a}}, {"Menu", true, {b}}}, "Menu");
    else
        makeUI({{"Intro", false, {a}}, {"Menu", false, {a, b}}}, "Menu");
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{c.error}));
    // The error stops the first frame's work before the default page is requested, so no page is
    // current, no panel is on and no click sounds.
    EXPECT_EQ(ui->currentPage, "");
    EXPECT_FALSE(on(a));
    EXPECT_FALSE(on(b));
    EXPECT_EQ(clicks(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    ManagerUI, ManagerUIDuplicates,
    ::testing::Values(
        DuplicateCase{"Pages", true, "Error in ManagerUI.Start: Inicializacion: two pages named \"Menu\""},
        DuplicateCase{"Panels", false,
                      "Error in ManagerUI.Start: Inicializacion: page \"Menu\" lists two panels named \"Title\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
