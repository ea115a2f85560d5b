/*
 * Runs the ad controller against a fake ads SDK, a fake tracking service and a headless backend,
 * and checks the SDK calls it makes, the lines it logs and the events it raises. A typical test
 * builds the scene, runs one frame so that the controller starts, lets the fake report that it is
 * ready and runs another frame to handle that. Loads and shows wait in the fake until deliverLoads
 * or deliverShows, so a test decides when an answer comes. The SDK, the tracking service and the
 * current game are global, so SetUp installs or saves them and TearDown puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"
#include "engine/render/UI.h"
#include "engine/scene/Operations.h"
#include "engine/scene/World.h"
#include "game/services/GoogleAdMobController_Quorvane.h"
#include "game/services/ManagerTextosGames.h"
#include "game/ui/ResolucionAjuste.h"
#include "platform/headless/HeadlessBackend.h"
#include "tests/support/FakeAds.h"

using engine::ads::AdKind;
using engine::ads::FakeAds;
using engine::ads::FakeTracking;
using engine::ads::LoadOutcome;
using game::GoogleAdMobController_Quorvane;
using game::ManagerTextosGames;
using game::namesGames;
using game::ResolucionAjuste;

namespace {

// The ad network's sample units. The banner and interstitial ones are expected when the APPTEST
// record is the current game.
constexpr const char* kSampleBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kSampleInterstitial = "ca-app-pub-3940256099942544/1033173712";
// Expected for rewarded ads even while Runestack is the current game.
constexpr const char* kSampleRewarded = "ca-app-pub-3940256099942544/5224354917";

// Compares whole lines, so counting "RotateScreen" does not pick up "AddListener(RotateScreen)".
std::size_t countOf(const std::vector<std::string>& lines, const std::string& line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Keeps the lines in logged order. Calling rfind with position 0 can only match at the very start
// of a line.
std::vector<std::string> startingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

class AdsControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::setQuiet(true);
        // The current game is static and makeScene selects another one, so the old value is kept
        // for TearDown.
        savedGame = ManagerTextosGames::juegoActual;
        engine::ads::setSdk(fake);
        engine::ads::setTracking(tracking);
        b.setScreen(1080, 2340);
        b.setSafeArea({0, 100, 1080, 2140});
    }
    void TearDown() override {
        // Takes the fakes out of the global slots, so that a later test does not reach this test's
        // objects through them.
        engine::ads::setSdk(nullptr);
        engine::ads::setTracking(nullptr);
        ManagerTextosGames::juegoActual = savedGame;
        engine::Log::setQuiet(false);
    }

    // The scene the controller needs: the catalogue, the safe-area component, then itself.
    GoogleAdMobController_Quorvane* makeScene(namesGames game = namesGames::Runestack, bool activa = true) {
        auto* textos = w.createObject("ManagerTextosGames");
        textos->setActive(false);
        // The game is chosen on the inactive catalogue, before it is activated and before the
        // controller exists, so the controller later finds the right record's ad units.
        textos->addComponent<ManagerTextosGames>()->juegoActualLocal = game;
        textos->setActive(true);

        auto* ra = w.createObject("ResolucionAjuste");
        ra->setActive(false);
        auto* r = ra->addComponent<ResolucionAjuste>();
        r->canvas = ra->addComponent<engine::Canvas>();
        r->panel = w.createObject("SafePanel")->addComponent<engine::RectTransform>();
        r->isCameraSizeHandler = true;
        ra->setActive(true);

        ctrlObj = w.createObject("GoogleAdMobController");
        ctrlObj->setActive(false);
        auto* c = ctrlObj->addComponent<GoogleAdMobController_Quorvane>();
        // With activa false the controller makes no SDK calls of its own on start-up, but its
        // operations can still be called directly.
        c->isPublicidadActiva = activa;
        ctrlObj->setActive(true);
        return c;
    }

    // Starts the scene and lets the SDK report that it is ready.
    GoogleAdMobController_Quorvane* startReady(namesGames game = namesGames::Runestack) {
        auto* c = makeScene(game);
        // The first frame starts the controller and places a banner. The ready report is only
        // queued, and the second frame handles it by rebuilding that banner.
        b.run(w, 1);
        fake->completeInitialization();
        b.run(w, 1);
        // Clears only the list of calls. The fake still knows its ads, so banners().back() is the
        // rebuilt banner.
        fake->clearCalls();
        return c;
    }

    const game::textoGamesType& record(namesGames g) const {
        // The enum value is the index, so the catalogue's entries must stand in the order of
        // namesGames.
        return ManagerTextosGames::textoGames[static_cast<std::size_t>(g)];
    }

    // Members are destroyed in reverse order, so the world and its controller are gone before the
    // fakes.
    std::shared_ptr<FakeAds> fake = std::make_shared<FakeAds>();
    std::shared_ptr<FakeTracking> tracking = std::make_shared<FakeTracking>();
    engine::World w;
    headless::HeadlessBackend b;
    // Set by makeScene, and null in tests that do not call it.
    engine::Object* ctrlObj = nullptr;
    namesGames savedGame = namesGames::APPTEST;
};

TEST_F(AdsControllerTest, FirstFrameConfiguresSdkAndBannerComesOnMainThreadAfterInit) {
    auto* c = makeScene();
    // Activating the objects makes no SDK call and does not set main. Both wait for the first
    // frame.
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(GoogleAdMobController_Quorvane::main.get(), nullptr);

    engine::LogCapture cap;
    b.run(w, 1);
    EXPECT_EQ(GoogleAdMobController_Quorvane::main.get(), c);
    const std::string banner =
        "createBanner " + record(namesGames::Runestack).ANDROID_adUnitIdBanner + " fullWidth Bottom";
    // The safe-area event of the same first frame already places a banner.
    const std::vector<std::string> calls{"setIOSAppPauseOnBackground true",
                                         "setRequestConfiguration child=true devices=4", "initialize", banner,
                                         "banner.loadAd"};
    // The full list is compared, so order counts: the configuration has to reach the SDK before it
    // is initialised.
    EXPECT_EQ(fake->calls(), calls);
    const auto config = fake->requestConfiguration();
    EXPECT_TRUE(config.tagForChildDirectedTreatment);
    ASSERT_EQ(config.testDeviceIds.size(), 4u);
    EXPECT_EQ(config.testDeviceIds[0], "SIMULATOR");
    // Only the form of the other ids is checked: 32 characters, each a digit or a capital from A
    // to F.
    for (std::size_t i = 1; i < 4; ++i) {
        const std::string& id = config.testDeviceIds[i];
        EXPECT_EQ(id.size(), 32u) << id;
        EXPECT_TRUE(std::all_of(id.begin(), id.end(), [](char ch) {
            return std::isdigit(ch) || (ch >= 'A' && ch <= 'F');
        })) << id;
    }
    const std::vector<std::string> mine{"ANDROID", "AddListener(RotateScreen)", "RotateScreen", "BANNER Bottom"};
    std::vector<std::string> seen;
    // Other log lines may come in between. Only these four are picked out, and their order is what
    // is compared.
    for (const auto& l : cap.lines())
        if (std::find(mine.begin(), mine.end(), l) != mine.end()) seen.push_back(l);
    EXPECT_EQ(seen, mine);

    // Reported ready from another thread: only the hand-over happens there.
    fake->clearCalls();
    std::thread sdkThread([this] { fake->completeInitialization(); });
    // Joining first means the fake is read only after the other thread has finished with it. No
    // frame has run yet, so the handed-over work is still waiting.
    sdkThread.join();
    EXPECT_EQ(fake->calls(), std::vector<std::string>{"runOnMainThread"});
    EXPECT_EQ(fake->banners().size(), 1u);
    EXPECT_EQ(countOf(cap.lines(), "MUESTRA BANNER"), 0u);

    b.run(w, 1);
    // The calls were not cleared since the hand-over, so it leads the list. The old banner is
    // destroyed before its successor is created.
    const std::vector<std::string> rebuilt{"runOnMainThread", "banner.destroy", banner, "banner.loadAd"};
    EXPECT_EQ(fake->calls(), rebuilt);
    ASSERT_EQ(fake->banners().size(), 2u);
    EXPECT_TRUE(fake->banners()[0]->destroyed());
    EXPECT_EQ(c->bannerView, fake->banners()[1]);
    EXPECT_EQ(countOf(cap.lines(), "MUESTRA BANNER"), 1u);
}

TEST_F(AdsControllerTest, SafeAreaChangeRebuildsBannerAtBottom) {
    auto* c = startReady();
    const auto before = fake->banners().back();
    engine::LogCapture cap;
    // Swapping width and height stands for turning the device. The safe-area component notices it
    // in the next frame and raises its event.
    b.setScreen(2340, 1080);
    b.setSafeArea({100, 0, 2140, 1080});
    b.run(w, 1);
    EXPECT_EQ(countOf(cap.lines(), "RotateScreen"), 1u);
    EXPECT_TRUE(before->destroyed());
    const auto after = fake->banners().back();
    EXPECT_NE(after, before);
    EXPECT_EQ(c->bannerView, after);
    EXPECT_EQ(after->position, engine::ads::AdPosition::Bottom);
    // A width of -1 with a height of 0 is what the full-width size looks like on the fake banner.
    EXPECT_EQ(after->size.width, -1);
    EXPECT_EQ(after->size.height, 0);
    EXPECT_EQ(after->adUnitId, record(namesGames::Runestack).ANDROID_adUnitIdBanner);

    // Frames without a change must not raise the event again, or the banner would be rebuilt each
    // time.
    b.run(w, 3);
    EXPECT_EQ(countOf(cap.lines(), "RotateScreen"), 1u);
}

TEST_F(AdsControllerTest, CadenceRequestsAndShowsEveryVecesPlusOneCalls) {
    struct Step {
        int count;  // logged after counting
        bool request, show;
        int after;  // countInterstitial afterwards
    };
    struct Case {
        int veces;
        std::vector<Step> steps;
    };
    // With veces 2 the count runs 1, 2, 3: the second call requests an ad, the third requests a
    // fresh one, shows it and sets the count back to 0. With veces 0 the first call already counts
    // past the limit, so each call does both.
    const std::vector<Case> cases{
        {2, {{1, false, false, 1}, {2, true, false, 2}, {3, true, true, 0}, {1, false, false, 1}}},
        {0, {{1, true, true, 0}, {1, true, true, 0}, {1, true, true, 0}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("veces " + std::to_string(k.veces));
        // Each case gets its own SDK and world, so ads and counts of the case before cannot leak
        // in.
        auto sdk = std::make_shared<FakeAds>();
        engine::ads::setSdk(sdk);
        // An ad that never loads keeps the show routine waiting, so the test can see it running
        // after the call.
        sdk->setLoadOutcome(AdKind::Interstitial, LoadOutcome::NeverAnswer);
        engine::World local;
        // No frame is run in this world, so the counting has to work before the controller's first
        // frame.
        auto* o = local.createObject("GoogleAdMobController");
        o->setActive(false);
        auto* c = o->addComponent<GoogleAdMobController_Quorvane>();
        o->setActive(true);
        std::size_t created = 0;
        for (std::size_t i = 0; i < k.steps.size(); ++i) {
            SCOPED_TRACE("call " + std::to_string(i + 1));
            const Step& s = k.steps[i];
            // A copy of the list taken before the call, so that its last entry is the ad a new
            // request should replace.
            const auto earlier = sdk->interstitials();
            engine::LogCapture cap;
            c->showInterstitialGame(k.veces);
            const std::string n = std::to_string(s.count);
            EXPECT_EQ(countOf(cap.lines(), "countInterstitial: " + n), 1u);
            EXPECT_EQ(countOf(cap.lines(), "RequestInterstitial" + n), s.request ? 1u : 0u);
            EXPECT_EQ(countOf(cap.lines(), "ShowInterstitial" + n), s.show ? 1u : 0u);
            EXPECT_EQ(c->isRoutineRunning("showInterstitial"), s.show);
            EXPECT_EQ(c->countInterstitial, s.after);
            if (s.request) {
                ++created;
                // A fresh request destroys the one before it.
                if (!earlier.empty()) {
                    EXPECT_TRUE(earlier.back()->destroyed());
                }
                EXPECT_EQ(c->interstitialAd, sdk->interstitials().back());
            }
            EXPECT_EQ(sdk->interstitials().size(), created);
            // Stops the waiting routine, so that isRoutineRunning in the next step reflects that
            // step's call alone.
            c->stopRoutine("showInterstitial");
        }
    }
}

TEST_F(AdsControllerTest, ShowRoutineWaitsSevenTimesThenShowsAnyway) {
    fake->setLoadOutcome(AdKind::Interstitial, LoadOutcome::NeverAnswer);
    auto* c = startReady();
    engine::LogCapture cap;
    c->showInterstitialGame(0);
    // The seven waits must end between 81 frames (1.35 s) and 102 frames (1.7 s). The ad is then
    // shown although it never loaded, which the fake records as loaded=false.
    b.run(w, 81);  // 1.35 s: the seventh wait has not ended
    EXPECT_EQ(countOf(fake->calls(), "interstitial.show loaded=false"), 0u);
    b.run(w, 21);  // 1.7 s
    std::vector<std::string> expected;
    for (int i = 0; i < 7; ++i) expected.push_back("buscando interstitialAd " + std::to_string(i));
    EXPECT_EQ(startingWith(cap.lines(), "buscando interstitialAd "), expected);
    EXPECT_EQ(countOf(fake->calls(), "interstitial.show loaded=false"), 1u);
    EXPECT_FALSE(c->isRoutineRunning("showInterstitial"));
    // Another second adds no line, so the routine has ended and did not start over.
    b.run(w, 60);
    EXPECT_EQ(startingWith(cap.lines(), "buscando interstitialAd ").size(), 7u);
}

TEST_F(AdsControllerTest, ANewShowReplacesTheOneStillWaiting) {
    fake->setLoadOutcome(AdKind::Interstitial, LoadOutcome::NeverAnswer);
    auto* c = startReady();
    engine::LogCapture cap;
    c->showInterstitialGame(0);
    // After 0.5 s the first routine is still waiting. The second call has to stop it and begin its
    // own seven waits, which fit into the 120 frames (2 s) below.
    b.run(w, 30);
    c->showInterstitialGame(0);
    b.run(w, 120);
    // Both would otherwise show the newer interstitial, one after the other.
    EXPECT_EQ(countOf(fake->calls(), "interstitial.show loaded=false"), 1u);
    // Both routines logged their first wait, but only the second one got as far as its seventh.
    EXPECT_EQ(countOf(cap.lines(), "buscando interstitialAd 0"), 2u);
    EXPECT_EQ(countOf(cap.lines(), "buscando interstitialAd 6"), 1u);
}

TEST_F(AdsControllerTest, ShowRoutineShowsLoadedAdAtOnceAndWaitsForLateOne) {
    auto* c = startReady();
    engine::LogCapture cap;
    c->RequestAndLoadInterstitialAd();
    fake->deliverLoads();
    EXPECT_EQ(countOf(cap.lines(), "HandleInterstitialLoaded event received"), 1u);
    // The ad is already loaded, so it is shown inside this call, without a frame or a waiting
    // line.
    c->ShowInterstitialAd();
    EXPECT_EQ(fake->interstitials().back()->timesShown(), 1);
    EXPECT_TRUE(startingWith(cap.lines(), "buscando").empty());

    // Loaded during the waits: shown at the next attempt.
    c->RequestAndLoadInterstitialAd();
    c->ShowInterstitialAd();
    b.run(w, 1);
    fake->deliverLoads();
    // 15 frames are 0.25 s, enough for the current wait to end. The next attempt finds the ad
    // loaded, so only one waiting line was logged.
    b.run(w, 15);
    EXPECT_EQ(fake->interstitials().back()->timesShown(), 1);
    EXPECT_EQ(startingWith(cap.lines(), "buscando interstitialAd ").size(), 1u);

    // Destroyed while waiting: the routine ends without showing.
    fake->setLoadOutcome(AdKind::Interstitial, LoadOutcome::NeverAnswer);
    c->RequestAndLoadInterstitialAd();
    c->ShowInterstitialAd();
    // This empties interstitialAd while the routine waits. The routine has to check for that after
    // a wait, since there is nothing left to show.
    c->DestroyInterstitialAd();
    EXPECT_EQ(c->interstitialAd, nullptr);
    // Two seconds are longer than the seven waits, so a late show would have happened by now.
    b.run(w, 120);
    EXPECT_EQ(countOf(fake->calls(), "interstitial.show loaded=false"), 0u);
    EXPECT_FALSE(c->isRoutineRunning("showInterstitial"));
}

TEST_F(AdsControllerTest, InterstitialFailureIsOnlyLogged) {
    fake->setLoadOutcome(AdKind::Interstitial, LoadOutcome::Fail, "No fill");
    auto* c = startReady();
    // Delivered before the listeners are added, because a loaded banner raises OnAdLoadedEvent and
    // would spoil the count.
    fake->deliverLoads();  // the banner's own load
    int raised = 0;
    for (game::Evento* e : {&c->OnAdLoadedEvent, &c->OnAdFailedToLoadEvent, &c->OnAdOpeningEvent,
                            &c->OnAdFailedToShowEvent, &c->OnUserEarnedRewardEvent, &c->OnAdClosedEvent})
        e->AddListener([&raised] { ++raised; });
    engine::LogCapture cap;
    c->RequestAndLoadInterstitialAd();
    fake->deliverLoads();
    EXPECT_EQ(countOf(cap.lines(), "HandleInterstitialFailedToLoad event received with message: No fill"), 1u);
    // Unlike a failed banner or rewarded ad, a failed interstitial raises none of the six events.
    EXPECT_EQ(raised, 0);
    // Nothing is waiting to load, so the failure did not lead to a new request.
    EXPECT_EQ(fake->pendingLoads(), 0u);
}

TEST_F(AdsControllerTest, BannerAndRewardedNotificationsRaiseEvents) {
    auto* c = startReady();
    // Collects the events in the order they are raised. Banner and rewarded ads share them, so the
    // tests below check sequences and clear the list in between.
    std::vector<std::string> seen;
    c->OnAdLoadedEvent.AddListener([&] { seen.push_back("loaded"); });
    c->OnAdFailedToLoadEvent.AddListener([&] { seen.push_back("failedToLoad"); });
    c->OnAdOpeningEvent.AddListener([&] { seen.push_back("opening"); });
    c->OnAdFailedToShowEvent.AddListener([&] { seen.push_back("failedToShow"); });
    c->OnUserEarnedRewardEvent.AddListener([&] { seen.push_back("reward"); });
    c->OnAdClosedEvent.AddListener([&] { seen.push_back("closed"); });

    // The banner: loaded, then the SDK reports it opening and closing.
    fake->deliverLoads();
    // Start-up asked for two banners, but the first was destroyed when the second replaced it, so
    // only one load is reported.
    EXPECT_EQ(seen, std::vector<std::string>{"loaded"});
    // The test calls the banner's callbacks itself, in place of the SDK.
    fake->banners().back()->onAdOpening();
    fake->banners().back()->onAdClosed();
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
    seen.clear();

    // Rewarded: shown before it loaded, then loaded and watched to the end.
    c->RequestAndLoadRewardedAd();
    EXPECT_EQ(fake->rewardedAds().back()->adUnitId, kSampleRewarded);
    EXPECT_EQ(c->rewardedAd, fake->rewardedAds().back());
    c->ShowRewardedAd();
    // This show was asked for before the ad had loaded, so it gives failedToShow. The load and the
    // second show then give the other four events.
    fake->deliverShows();
    fake->deliverLoads();
    c->ShowRewardedAd();
    fake->deliverShows();
    EXPECT_EQ(seen, (std::vector<std::string>{"failedToShow", "loaded", "opening", "reward", "closed"}));
    seen.clear();

    // Left early: no reward. A new request replaces the old one without destroying anything.
    fake->clearCalls();
    // The viewer now leaves before the end, so opening is followed directly by closed.
    fake->setRewardEarned(false);
    c->RequestAndLoadRewardedAd();
    EXPECT_EQ(fake->calls(),
              (std::vector<std::string>{std::string("createRewarded ") + kSampleRewarded, "rewarded.loadAd"}));
    fake->deliverLoads();
    c->ShowRewardedAd();
    fake->deliverShows();
    EXPECT_EQ(seen, (std::vector<std::string>{"loaded", "opening", "closed"}));
    seen.clear();

    fake->setLoadOutcome(AdKind::Rewarded, LoadOutcome::Fail);
    fake->setLoadOutcome(AdKind::Banner, LoadOutcome::Fail);
    c->RequestAndLoadRewardedAd();
    c->RequestBannerAd();
    fake->deliverLoads();
    // A failed banner and a failed rewarded ad raise the same event, so a listener cannot tell
    // from it which kind failed.
    EXPECT_EQ(seen, (std::vector<std::string>{"failedToLoad", "failedToLoad"}));
}

TEST_F(AdsControllerTest, WithoutRewardedOrBannerTheCallsDoNothing) {
    // Switched off, the controller has placed no banner either, so each call below finds nothing
    // to work on.
    auto* c = makeScene(namesGames::Runestack, false);
    b.run(w, 1);
    c->ShowRewardedAd();
    c->DestroyBannerAd();
    c->DestroyInterstitialAd();
    c->ShowInterstitialAd();
    EXPECT_TRUE(fake->calls().empty());
    // Without an interstitial the show routine ends at once instead of waiting for one to appear.
    EXPECT_FALSE(c->isRoutineRunning("showInterstitial"));
}

TEST_F(AdsControllerTest, SwitchedOffMakesNoSdkCallsButOperationsStillWork) {
    auto* c = makeScene(namesGames::Runestack, false);
    engine::LogCapture cap;
    b.run(w, 2);
    // The controller still registers itself in main when ads are off, so other code can find it.
    EXPECT_EQ(GoogleAdMobController_Quorvane::main.get(), c);
    EXPECT_TRUE(fake->calls().empty());
    EXPECT_EQ(countOf(cap.lines(), "AddListener(RotateScreen)"), 0u);
    c->showInterstitialGame(0);
    // The call returns before it counts, so calls made while switched off do not bring the next ad
    // closer.
    EXPECT_EQ(c->countInterstitial, 0);
    EXPECT_TRUE(startingWith(cap.lines(), "countInterstitial").empty());

    b.setScreen(2340, 1080);
    b.run(w, 1);
    // It never subscribed to the safe-area event, so a turned screen does not place a banner.
    EXPECT_EQ(countOf(cap.lines(), "RotateScreen"), 0u);

    // The switch is not checked here: a direct request creates a banner even with ads off.
    c->RequestBannerAd();
    ASSERT_EQ(fake->banners().size(), 1u);
    c->DestroyBannerAd();
    EXPECT_TRUE(fake->banners()[0]->destroyed());
    EXPECT_EQ(c->bannerView, nullptr);
}

TEST_F(AdsControllerTest, TestRecordUsesTheNetworksSampleUnits) {
    auto* c = startReady(namesGames::APPTEST);
    EXPECT_EQ(fake->banners().back()->adUnitId, kSampleBanner);
    c->RequestAndLoadInterstitialAd();
    EXPECT_EQ(fake->interstitials().back()->adUnitId, kSampleInterstitial);
}

TEST_F(AdsControllerTest, TrackingAnswerLogsStatusAndInitialisesAgain) {
    auto* c = startReady();
    engine::LogCapture cap;
    c->RequestAuthorizationTracking();
    EXPECT_EQ(tracking->calls(), std::vector<std::string>{"requestAuthorization"});
    EXPECT_EQ(countOf(cap.lines(), engine::ads::kTrackingNotIOS), 1u);
    // Asking for permission does not touch the ads SDK. The controller waits for the answer first.
    EXPECT_TRUE(fake->calls().empty());

    // The answer runs the set-up again: status first, then the same platform and subscription
    // lines as on the first frame.
    tracking->answer(3);
    const std::vector<std::string> expected{"Tracking status received: 3", "ANDROID", "AddListener(RotateScreen)"};
    // The line about the platform not being iOS is already in the log, so only the last three
    // lines are compared.
    const std::vector<std::string> tail(cap.lines().end() - 3, cap.lines().end());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(countOf(fake->calls(), "initialize"), 1u);
}

TEST_F(AdsControllerTest, WithoutSafeAreaEventStartUpIsAConfigurationError) {
    // The event is static, so moving it out leaves the controller in the same position as a scene
    // whose safe-area component never created it.
    auto saved = std::move(ResolucionAjuste::m_EventRotate);
    auto* o = w.createObject("GoogleAdMobController");
    o->addComponent<GoogleAdMobController_Quorvane>();
    engine::LogCapture cap;
    b.run(w, 1);
    // Put back before the first check, because a failed ASSERT leaves the test at once and later
    // tests would then find no event.
    ResolucionAjuste::m_EventRotate = std::move(saved);
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines().back().rfind("Error in GoogleAdMobController_Quorvane.Start: ", 0), 0u) << cap.lines().back();
    // The SDK was initialised before the missing event stopped the start-up, so the order inside
    // the start-up matters.
    EXPECT_EQ(countOf(fake->calls(), "initialize"), 1u);
}

TEST_F(AdsControllerTest, DestroyedControllerIgnoresLateCallbacksAndEvents) {
    makeScene();
    b.run(w, 1);
    w.destroy(ctrlObj);
    b.run(w, 1);
    EXPECT_EQ(GoogleAdMobController_Quorvane::main.get(), nullptr);
    // get() gives null for a destroyed object too. An empty handle shows that main itself was
    // cleared.
    EXPECT_TRUE(GoogleAdMobController_Quorvane::main.handle().empty());
    const auto banners = fake->banners().size();

    engine::LogCapture cap;
    // The ready report, the pending loads and the turned screen each arrive after the controller
    // is gone. The frames below give queued work its chance to run, and still no banner may be
    // created and no line logged.
    fake->completeInitialization();
    fake->deliverLoads();
    b.setScreen(2340, 1080);
    b.run(w, 2);
    EXPECT_EQ(fake->banners().size(), banners);
    EXPECT_EQ(countOf(cap.lines(), "MUESTRA BANNER"), 0u);
    EXPECT_EQ(countOf(cap.lines(), "RotateScreen"), 0u);
}

TEST_F(AdsControllerTest, ScenesReachTheOperationsByName) {
    auto* c = startReady();
    // The result tells whether the controller offers an operation of that name. The argument
    // arrives as veces, so this first call only counts to 1.
    EXPECT_TRUE(engine::callOperation(*c, "showInterstitialGame", 2));
    EXPECT_EQ(c->countInterstitial, 1);
    EXPECT_TRUE(engine::callOperation(*c, "RequestAndLoadRewardedAd"));
    EXPECT_EQ(fake->rewardedAds().size(), 1u);
    EXPECT_TRUE(engine::callOperation(*c, "DestroyBannerAd"));
    EXPECT_EQ(c->bannerView, nullptr);
    engine::LogCapture cap;
    // RotateScreen is the controller's own reaction to the safe-area event and is not offered to
    // scenes by name.
    EXPECT_FALSE(engine::callOperation(*c, "RotateScreen"));
}

TEST_F(AdsControllerTest, CloneTakesSettingsButNeitherAdsNorSubscriptions) {
    auto* c = startReady();
    c->countInterstitial = 1;
    int loaded = 0;
    c->OnAdLoadedEvent.AddListener([&loaded] { ++loaded; });
    auto* copyObj = w.instantiate(*ctrlObj);
    auto* copy = copyObj->getComponent<GoogleAdMobController_Quorvane>();
    // Plain values such as the count are copied, while the ad stays with the original, so the two
    // never hold the same banner.
    EXPECT_EQ(copy->countInterstitial, 1);
    EXPECT_EQ(copy->bannerView, nullptr);
    // The copy's event still carries the listener added to the original, so raising it once takes
    // loaded from 0 to 1.
    copy->OnAdLoadedEvent.Invoke();
    EXPECT_EQ(loaded, 1);

    // The copy going away leaves the original subscribed to the safe-area event and `main`.
    copyObj->setActive(false);
    w.destroy(copyObj);
    b.run(w, 1);
    EXPECT_EQ(GoogleAdMobController_Quorvane::main.get(), c);
    engine::LogCapture cap;
    b.setScreen(2340, 1080);
    b.run(w, 1);
    // Exactly one line: a copy that had subscribed too would give a second one, and a copy that
    // took the original's subscription with it would leave none.
    EXPECT_EQ(countOf(cap.lines(), "RotateScreen"), 1u);
    EXPECT_EQ(c->bannerView, fake->banners().back());
}

}  // namespace
