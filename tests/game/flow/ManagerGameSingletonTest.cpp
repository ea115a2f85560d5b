/*
 * Exercises ManagerGameSingleton inside a World: how Instance finds or makes the manager, how
 * state changes are logged and announced, how an extra scene is loaded and merged, and when the
 * Escape key quits. Tests drive the manager by calls or by stepping frames and read the result
 * from captured log lines and world state. The last two switch on small components that work with
 * the manager's state from their own hooks. The manager is reached through a static reference,
 * which the fixture clears so that a test starts without one.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/scene/World.h"
#include "game/flow/CambiarEstadoGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/flow/ManagerGameSingleton_TestEjemplo.h"
#include "game/flow/ON_OFF.h"
#include "game/flow/PauseGame.h"

using namespace engine;
using game::GameState;
using game::ManagerGameSingleton;

namespace {
struct ManagerGameSingletonTest : ::testing::Test {
    World world;
    LogCapture cap;
    // The reference is static and outlives a test; clearing it makes Instance look for or create a
    // manager in this test's World.
    void SetUp() override { ManagerGameSingleton::_instance.reset(); }
};
}  // namespace

TEST_F(ManagerGameSingletonTest, InstanceCreatesTheDynamicSingletonOnceAndKeepsItAcrossLoads) {
    world.addSceneSource("Other", [](World& w, int) { w.createObject("x"); });
    ManagerGameSingleton* first = ManagerGameSingleton::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject().name, "ManagerGameSingletonDinamico");
    EXPECT_TRUE(first->primeraVez);
    EXPECT_EQ(first->gameState(), GameState::NullState);
    // Loading Other replaces the current scene, so the manager's object has to be kept apart from
    // scene contents to survive it.
    ASSERT_TRUE(world.loadScene("Other"));
    EXPECT_EQ(ManagerGameSingleton::Instance(), first);
}

TEST_F(ManagerGameSingletonTest, InstanceFindsTheScenesOwnSingleton) {
    auto* own = world.createObject("GM")->addComponent<ManagerGameSingleton>();
    EXPECT_EQ(ManagerGameSingleton::Instance(), own);
    // The manager found on GM is used as it is, with no dynamic object made beside it.
    EXPECT_EQ(world.find("ManagerGameSingletonDinamico"), nullptr);
}

TEST_F(ManagerGameSingletonTest, EveryChangeLogsAndAnnouncesTheNewStateEvenWhenUnchanged) {
    auto* gm = ManagerGameSingleton::Instance();
    std::vector<GameState> seen;
    gm->subscribeOnStateChange([&] { seen.push_back(gm->gameState()); });
    gm->subscribeOnStateChange([&] { seen.push_back(gm->gameState()); });
    gm->SetGameState(GameState::PAUSED);
    gm->SetGameState(GameState::PAUSED);
    EXPECT_EQ(Log::count("PAUSED"), 2u);
    // Two handlers called for two changes give four entries, so the second change, from PAUSED to
    // PAUSED, is announced like the first.
    EXPECT_EQ(seen, std::vector<GameState>(4, GameState::PAUSED));
}

TEST_F(ManagerGameSingletonTest, ANestedChangeIsAnnouncedAtOnceAndLaterHandlersSeeTheNewerState) {
    auto* gm = ManagerGameSingleton::Instance();
    std::vector<std::string> seen;
    gm->subscribeOnStateChange([&] {
        seen.push_back("1:" + std::string(game::toString(gm->gameState())));
        // The check on PLAYING_inicio ends the nesting: when the inner change calls this handler
        // again the state is PLAYING, and nothing more is set.
        if (gm->gameState() == GameState::PLAYING_inicio) gm->SetGameState(GameState::PLAYING);
    });
    gm->subscribeOnStateChange([&] { seen.push_back("2:" + std::string(game::toString(gm->gameState()))); });
    gm->SetGameState(GameState::PLAYING_inicio);
    // Handler 1 records PLAYING_inicio and sets PLAYING. That inner change runs handlers 1 and 2
    // at once, both seeing PLAYING. Only then does the outer round go on to handler 2, which reads
    // the current state and records PLAYING a second time.
    EXPECT_EQ(seen, (std::vector<std::string>{"1:PLAYING_inicio", "1:PLAYING", "2:PLAYING", "2:PLAYING"}));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"PLAYING_inicio", "PLAYING"}));
}

TEST_F(ManagerGameSingletonTest, LoadSceneMergesAtOnceWhenTheSceneIsLoaded) {
    world.addSceneSource("EscenaBase", [](World& w, int) { w.createObject("base"); });
    world.addSceneSource("EscenaGame", [](World& w, int) { w.createObject("board"); });
    ASSERT_TRUE(world.loadScene("EscenaBase"));
    world.loadSceneAsync("EscenaGame");
    // The asynchronous load finishes in this frame, so LoadScene below meets a scene that is
    // already loaded.
    world.step();
    auto* gm = ManagerGameSingleton::Instance();
    cap.lines();
    // Drops what was logged so far, so that the next check sees only the line from LoadScene.
    Log::clearCapture();
    gm->LoadScene("EscenaGame");
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"EscenaGame estaba cargada"}));
    // Merging moves the objects over and ends the scene: it no longer counts as loaded, and board
    // carries the id of EscenaBase.
    EXPECT_FALSE(world.isSceneLoaded("EscenaGame"));
    EXPECT_EQ(world.find("board")->sceneId(), world.scene("EscenaBase")->id);
}

TEST_F(ManagerGameSingletonTest, LoadSceneLoadsAdditivelyWithOneProgressLineThenMerges) {
    world.addSceneSource("EscenaBase",
                         [](World& w, int) { w.createObject("GM")->addComponent<ManagerGameSingleton>(); });
    world.addSceneSource("EscenaGame", [](World& w, int) { w.createObject("board"); });
    ASSERT_TRUE(world.loadScene("EscenaBase"));
    auto* gm = ManagerGameSingleton::Instance();
    gm->Initialize();
    // Both lines are there before any frame has run, so Initialize starts the load within the
    // call.
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"load EscenaGame", "Loading scene Progress: 0"}));
    world.step();  // the load completes at the start of this frame
    world.step();  // the routine sees it done and merges
    // Still two lines, so waiting for the load adds no further progress output.
    EXPECT_EQ(cap.lines().size(), 2u);
    EXPECT_FALSE(world.isSceneLoaded("EscenaGame"));
    ASSERT_NE(world.find("board"), nullptr);
    EXPECT_EQ(world.find("board")->sceneId(), world.scene("EscenaBase")->id);
}

TEST_F(ManagerGameSingletonTest, BackKeyQuitsOnlyOnAndroid) {
    for (auto platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
        world.application().platform = platform;
        // The flag stays set once a quit is requested, so the Android round would otherwise spoil
        // the iPhone one.
        world.application().quitRequested = false;
        ManagerGameSingleton::Instance();
        world.step();
        world.input().pressKey(KeyCode::Escape);
        world.step();
        // Starts a new input frame so that the Escape press does not carry over into the next
        // round.
        world.input().beginFrame();
        EXPECT_EQ(world.application().quitRequested, platform == RuntimePlatform::Android);
    }
}

TEST_F(ManagerGameSingletonTest, BackKeyLeavesTheAppFromTheMenuButNeverThrowsAGameAway) {
    world.application().platform = RuntimePlatform::Android;
    auto* gm = ManagerGameSingleton::Instance();
    world.step();
    // Each pair is a state and whether Escape quits in it. The menu states and the state before
    // anything is set allow it; the states from PLAYING_inicio to GAMEOVER do not, so a finished
    // game is held as well.
    const std::pair<GameState, bool> cases[] = {
        {GameState::MAINMENU, true},        {GameState::MAINMENU_inicio, true}, {GameState::NullState, true},
        {GameState::PLAYING_inicio, false}, {GameState::PLAYING, false},        {GameState::PAUSED, false},
        {GameState::DIED, false},           {GameState::GAMEOVER, false},
    };
    for (const auto& [state, quits] : cases) {
        // Reset for each row, as a quit left over from one row would make a following row that
        // expects none fail.
        world.application().quitRequested = false;
        gm->SetGameState(state);
        world.input().pressKey(KeyCode::Escape);
        world.step();
        world.input().beginFrame();
        EXPECT_EQ(world.application().quitRequested, quits) << static_cast<int>(state);
    }
}

TEST_F(ManagerGameSingletonTest, PageComponentsActWhenEnabled) {
    auto* gm = ManagerGameSingleton::Instance();
    Object* page = world.createObject("page");
    // The page is off while its components are filled in, so their enabling hooks first run with
    // the values in place.
    page->setActive(false);
    auto* cambiar = page->addComponent<game::CambiarEstadoGame>();
    cambiar->gameStateLocal = GameState::OPTIONS;
    page->addComponent<game::PauseGame>();
    Object* target = world.createObject("target");
    auto* onoff = page->addComponent<game::ON_OFF>();
    onoff->objeto = target;
    onoff->estado = false;

    // Two rounds show that the hooks act on every enabling and not just the first.
    for (int round = 0; round < 2; ++round) {
        // 0.5 differs from both values checked below: 0 while the page is on and 1 after it goes
        // off. A component that restored the old scale would give 0.5 and fail.
        world.clock().timeScale = 0.5f;
        target->setActive(true);
        page->setActive(true);
        EXPECT_EQ(gm->gameState(), GameState::OPTIONS);
        EXPECT_EQ(game::CambiarEstadoGame::gameState, GameState::OPTIONS);
        EXPECT_EQ(world.clock().timeScale, 0);
        EXPECT_FALSE(target->activeSelf());
        page->setActive(false);
        EXPECT_EQ(world.clock().timeScale, 1) << "disabling sets 1 whatever was set before";
        // Leaves OPTIONS, so that finding it again in the second round proves a new change.
        gm->SetGameState(GameState::MAINMENU);
    }
    EXPECT_EQ(Log::count("OPTIONS"), 2u) << "switched on twice, set twice";
}

TEST_F(ManagerGameSingletonTest, ExampleListenerLogsAndSetsTheMainMenu) {
    world.createObject("ex")->addComponent<game::ManagerGameSingleton_TestEjemplo>();
    world.step();
    // The lines give the order inside the component: it reads the state on waking, then sets
    // MAINMENU, which is logged before the handler is called, and the start hook reads the new
    // state last.
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"Current game state when Awakes: NullState", "MAINMENU",
                                                     "Handling state change to: MAINMENU",
                                                     "Current game state when Starts: MAINMENU"}));
}
