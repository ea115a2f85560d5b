// The controller's reaction to the game state: new games, the resume from the pause page,
// game over with the best score, and the menu.
#include <filesystem>

#include "engine/render/Screenshot.h"
#include "engine/store/Settings.h"
#include "game/flow/ManagerCamara.h"
#include "game/services/GoogleAdMobController_Quorvane.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"
#include "game/ui/ResolucionAjuste.h"
#include "tests/game/core/PuzzleFixture.h"
#include "tests/support/FakeAds.h"

namespace puzzle {

using game::GameState;
using game::ManagerGame;

// Each test gets a full scene around the puzzle: the state controller, a best-score counter, the
// pages, a fake ad SDK and a settings file of its own. Tests drive it by setting a state and
// running frames, then read the outcome from the settings, the counters and the shown page.
class GameLifecycle : public PuzzleFixture {
protected:
    std::filesystem::path dir;
    std::unique_ptr<engine::Settings> settings;
    std::shared_ptr<engine::ads::FakeAds> ads = std::make_shared<engine::ads::FakeAds>();
    game::ManagerUI* ui = nullptr;
    game::ManagerGameSingleton* gm = nullptr;
    game::BaseContador* best = nullptr;

    void SetUp() override {
        // The folder name joins the process id and the test name, so test processes running side
        // by side never share a settings file. Removing it first clears what an earlier process
        // with the same id may have left.
        dir =
            std::filesystem::temp_directory_path() / ("runestack-life-" + std::to_string(getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        openSettings();
        // The fake goes in before the ads controller is added further down, and TearDown sets the
        // SDK back to null.
        engine::ads::setSdk(ads);
        PuzzleFixture::SetUp();
        world.setDataDirectory(dir);
        gm = game::ManagerGameSingleton::Instance();

        Object* bestObj = world.createObject("Best");
        // The object stays inactive while its component gets its fields, so by the time it is
        // activated the text, the limit and the pause flag are already set.
        bestObj->setActive(false);
        best = bestObj->addComponent<game::BaseContador>();
        best->texto = bestObj->addComponent<engine::UIText>();
        best->valorFinal = 1e9f;
        best->pausa = true;
        bestObj->setActive(true);
        // Both controllers share this one counter, so a test can read the shown best here
        // whichever of them changed it.
        gm->cBaseContadorScore = best;
        mg->cBaseContadorScore = best;

        engine::Camera::main()->gameObject().addComponent<game::ManagerCamara>();

        Object* canvas = world.createObject("Canvas");
        canvas->addComponent<engine::Canvas>();
        Object* safe = world.createObject("Safe");
        safe->transform().setParent(&canvas->transform());
        safe->addComponent<engine::RectTransform>();
        safe->setActive(false);
        auto* ra = safe->addComponent<game::ResolucionAjuste>();
        ra->canvas = canvas->getComponent<engine::Canvas>();
        ra->panel = safe->getComponent<engine::RectTransform>();
        ra->isCameraSizeHandler = true;
        safe->setActive(true);
        world.createObject("Ads")->addComponent<game::GoogleAdMobController_Quorvane>();

        Object* uiObj = world.createObject("UI");
        uiObj->setActive(false);
        ui = uiObj->addComponent<game::ManagerUI>();
        // The tests compare currentPage and previousPage with these exact strings. Each panel
        // object starts inactive.
        for (const char* name : {"Game", "WinPause", "GameOver", "Menu"}) {
            Object* p = world.createObject(std::string(name) + "Panel");
            auto* panel = p->addComponent<game::CPanel>();
            p->setActive(false);
            ui->pages.push_back({name, false, {panel}});
        }
        ui->defaultPage = "Menu";
        uiObj->setActive(true);
        gm->managerUI = ui;
        frame(2);
    }
    void TearDown() override {
        engine::Screenshot::waitForWrites();  // no file is being written into the folder
        engine::ads::setSdk(nullptr);
        settings.reset();
        std::filesystem::remove_all(dir);
    }
    void openSettings() {
        // The world holds a plain pointer, so it is cleared before the old store goes. The new
        // store is constructed before the assignment destroys the old one, so its constructor
        // cannot depend on anything written by the old destructor.
        if (settings) world.setSettings(nullptr);
        settings = std::make_unique<engine::Settings>(dir / "settings.txt");
        world.setSettings(settings.get());
    }
    void setState(GameState s) {
        // The tests count on the reaction falling within this one frame: PLAYING_inicio already
        // reads as PLAYING afterwards, and DIED as GAMEOVER.
        gm->SetGameState(s);
        frame();
    }
    // Ends the running game at once, as the play routine does when the top row fills.
    void loseWithShownScore(float shown) {
        // Writes the displayed number directly, without adding points. It has to come before the
        // state change, because the best is compared and stored in the frame that setState runs.
        score->contador = shown;
        setState(GameState::DIED);
    }
};

TEST_F(GameLifecycle, FirstStartCountsTheBestFromZeroToZeroAndTheFirstScoreIsStored) {
    EXPECT_FALSE(settings->hasKey("scoreMax"));
    setState(GameState::PLAYING_inicio);
    EXPECT_EQ(gm->gameState(), GameState::PLAYING);
    EXPECT_FALSE(gm->primeraVez);
    EXPECT_TRUE(mg->isRoutineRunning("BaseSessionGame"));
    EXPECT_EQ(best->contador, 0);
    loseWithShownScore(120);
    EXPECT_EQ(gm->gameState(), GameState::GAMEOVER);
    EXPECT_FLOAT_EQ(settings->getFloat("scoreMax"), 120);
    EXPECT_EQ(ui->currentPage, "GameOver");
    EXPECT_EQ(sounds("FINAL"), 1u);
    frame(120);
    EXPECT_FLOAT_EQ(best->contador, 120) << "counted up from 0 to the new best";
    EXPECT_TRUE(gm->primeraVez) << "GAMEOVER sets it every frame";
    engine::Screenshot::waitForWrites();
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / "imagen.png")) << "the screenshot of the game over";
}

TEST_F(GameLifecycle, TheBestScoreIsOnlyEverRaisedAndTakesTheNumberShownAtThatFrame) {
    struct Case {
        float storedBefore;
        float shown;
        float storedAfter;
    };
    // With 120 stored, an equal score of 120 and a lower one of 80 both leave 120, while 121
    // replaces it.
    const Case cases[] = {{120, 120, 120}, {120, 80, 120}, {120, 121, 121}};
    for (const auto& c : cases) {
        settings->setFloat("scoreMax", c.storedBefore);
        settings->save();
        // Gives each round the same starting flag, the first one included, where no game over has
        // set it yet.
        gm->primeraVez = true;
        setState(GameState::PLAYING_inicio);
        loseWithShownScore(c.shown);
        EXPECT_FLOAT_EQ(settings->getFloat("scoreMax"), c.storedAfter) << c.shown;
        // A clean store means the game over also saved the file and did not just change the value
        // in memory.
        EXPECT_EQ(settings->dirty(), false);
        frame(120);
        EXPECT_FLOAT_EQ(best->contador, c.storedAfter);
    }
}

// The total and the displayed number part ways while a count-up runs. After 3 frames fewer than
// 500 points are shown, yet 500 is stored; the late run then adds 3 x 10 and lifts the stored best
// to 530.
TEST_F(GameLifecycle, TheBestIsTheGamesTotalEvenWhileItsCountUpRunsAndWhenTheMatcherAddsAfterTheEnd) {
    settings->setFloat("scoreMax", 121);
    setState(GameState::PLAYING_inicio);
    score->SumarConUpdate(500);
    frame(3);
    ASSERT_LT(score->contador, 500) << "still counting up when the game ends";
    setState(GameState::DIED);
    EXPECT_FLOAT_EQ(settings->getFloat("scoreMax"), 500) << "the total, not the number shown";
    frame(240);
    EXPECT_FLOAT_EQ(best->contador, 500);
    // The matcher goes on after the end and clears a run of three: 30 more points.
    place(7, 0, 3);
    place(7, 1, 3);
    place(7, 2, 3);
    runMatcher();
    EXPECT_FLOAT_EQ(settings->getFloat("scoreMax"), 530);
    frame(240);
    EXPECT_FLOAT_EQ(score->contador, 530);
    EXPECT_FLOAT_EQ(best->contador, 530) << "the game-over page shows the stored best once settled";
    // The next game's points are its own: the old total stays the best.
    setState(GameState::PLAYING_inicio);
    // The new game holds 40 + 30 = 70 points. Were the matcher still crediting the ended game, the
    // stored best would rise past 530 here.
    score->Sumar(40);
    place(7, 0, 3);
    place(7, 1, 3);
    place(7, 2, 3);
    runMatcher();
    EXPECT_FLOAT_EQ(settings->getFloat("scoreMax"), 530) << "no game over yet";
}

TEST_F(GameLifecycle, AStoredBestSurvivesARestartOfTheStore) {
    setState(GameState::PLAYING_inicio);
    loseWithShownScore(340);
    openSettings();  // a new process reading the same file
    EXPECT_FLOAT_EQ(settings->getFloat("scoreMax"), 340);
}

TEST_F(GameLifecycle, ANewGameAfterGameOverClearsTheBoardAndTheScore) {
    setState(GameState::PLAYING_inicio);
    frame(60);
    place(7, 0, 3);
    place(7, 1, 4);
    loseWithShownScore(50);
    // One more frame runs in GAMEOVER, the state whose frames set primeraVez, before the next game
    // starts.
    frame();
    setState(GameState::PLAYING_inicio);
    for (int v : mg->blockTableroValores.cells) EXPECT_EQ(v, ManagerGame::vacia);
    EXPECT_EQ(score->contador, 0);
    frame();
    EXPECT_EQ(mg->Level, 1) << "reset to 0, then the first spawn of the new game";
    int blocks = 0;
    // Objects already marked for destruction can still be listed as children, so they are left out
    // of the count.
    for (Object* b : mg->BlockPadre->transform().childObjects()) blocks += !b->destroyPending();
    EXPECT_EQ(blocks, 2) << "only the new current block and its preview";
}

TEST_F(GameLifecycle, ResumingFromThePausePageKeepsTheBoardTheBlockAndTheRunningPlayRoutine) {
    setState(GameState::PLAYING_inicio);
    frame(30);
    place(7, 4, 5);
    engine::Ref<Object> falling = mg->currentBlock;
    const auto routines = world.routineCount();
    ui->ShowPage("WinPause");
    setState(GameState::PAUSED);
    // This order leaves WinPause as the previous page when PLAYING_inicio is handled. The same
    // state clears the board when it follows a game over, as the test above shows; here it must
    // resume.
    ui->ShowPage("Game");
    ASSERT_EQ(ui->previousPage, "WinPause");
    setState(GameState::PLAYING_inicio);
    EXPECT_EQ(gm->gameState(), GameState::PLAYING);
    EXPECT_EQ(mg->currentBlock, falling);
    EXPECT_EQ(value(7, 4), 5);
    // Equal counts before and after show that the resume neither restarted the play routine beside
    // the old one nor dropped it.
    EXPECT_EQ(world.routineCount(), routines) << "no second play routine";
    EXPECT_TRUE(mg->isRoutineRunning("BaseSessionGame"));
}

TEST_F(GameLifecycle, TheMenuStopsTheFallingButLeavesTheBlocks) {
    setState(GameState::PLAYING_inicio);
    frame(30);
    const auto pos = mg->posBlockMatriz;
    setState(GameState::MAINMENU_inicio);
    EXPECT_EQ(gm->gameState(), GameState::MAINMENU);
    EXPECT_FALSE(mg->isRoutineRunning("BaseSessionGame"));
    EXPECT_TRUE(gm->primeraVez);
    // Two seconds of frames would bring the block down several rows if the routine were still
    // stepping, so an unchanged cell shows that the fall has stopped.
    frame(120);
    EXPECT_EQ(mg->posBlockMatriz, pos);
    EXPECT_TRUE(mg->currentBlock);
}

TEST_F(GameLifecycle, EveryGameOverAsksForAnInterstitialWithZero) {
    for (int game = 0; game < 3; ++game) {
        gm->primeraVez = true;
        setState(GameState::PLAYING_inicio);
        // Forgets the calls made so far, so that the one found below belongs to this game over.
        ads->clearCalls();
        loseWithShownScore(10);
        const auto calls = ads->calls();
        EXPECT_NE(
            std::find_if(calls.begin(), calls.end(), [](auto& c) { return c.rfind("createInterstitial", 0) == 0; }),
            calls.end());
        EXPECT_EQ(game::GoogleAdMobController_Quorvane::main->countInterstitial, 0);
    }
    // The field reads 0 at each check above, yet the log holds the value 1 once per game over,
    // three times in all.
    EXPECT_EQ(engine::Log::count("countInterstitial: 1"), 3u);
}

}  // namespace puzzle
