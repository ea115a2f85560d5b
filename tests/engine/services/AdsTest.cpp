#include <gtest/gtest.h>

#include <thread>

#include "engine/log.h"
#include "engine/scene/World.h"
#include "engine/services/TestAdNetwork.h"
#include "tests/support/FakeAds.h"

using namespace engine;
using namespace engine::ads;

namespace {

// Listens to every notification of the three kinds of ads, one line each.
struct Listener {
    // The lambdas set by bind capture this, so the Listener must stay where it is for as long as a
    // bound ad can notify.
    std::vector<std::string> heard;
    void bind(BannerView& b) {
        b.onAdLoaded = [this] { heard.push_back("banner loaded"); };
        b.onAdFailedToLoad = [this](const AdError& e) { heard.push_back("banner failed " + e.toString()); };
    }
    void bind(InterstitialAd& i) {
        i.onAdLoaded = [this] { heard.push_back("interstitial loaded"); };
        i.onAdFailedToLoad = [this](const AdError& e) { heard.push_back("interstitial failed " + e.toString()); };
    }
    void bind(RewardedAd& r) {
        r.onAdLoaded = [this] { heard.push_back("rewarded loaded"); };
        r.onAdFailedToLoad = [this](const AdError& e) { heard.push_back("rewarded failed " + e.toString()); };
        r.onAdOpening = [this] { heard.push_back("rewarded opening"); };
        r.onAdFailedToShow = [this](const AdError& e) { heard.push_back("rewarded failed to show " + e.toString()); };
        // Records the type alone, so the expected line reads "reward coins" without an amount.
        r.onUserEarnedReward = [this](const Reward& w) { heard.push_back("reward " + w.type); };
        r.onAdClosed = [this] { heard.push_back("rewarded closed"); };
    }
};

}  // namespace

TEST(FakeAds, RecordsEveryCallAsALine) {
    FakeAds fake;
    fake.setIOSAppPauseOnBackground(true);
    // The configuration is recorded as a count: four ids give "devices=4". The ids themselves are
    // read back through requestConfiguration at the end.
    fake.setRequestConfiguration({true, {kSimulator, "A", "B", "C"}});
    fake.initialize([](const InitializationStatus&) {});
    fake.runOnMainThread([] {});
    auto banner = fake.createBanner("ban-1", AdSize::fullWidth(), AdPosition::Bottom);
    banner->loadAd({});
    banner->destroy();
    auto inter = fake.createInterstitial("int-1");
    inter->loadAd({});
    // No loads have been delivered, so the line says loaded=false. The call is recorded even
    // though there is nothing to show.
    inter->show();
    inter->destroy();
    auto rewarded = fake.createRewarded("rew-1");
    rewarded->loadAd({});
    rewarded->show();
    const std::vector<std::string> expected{"setIOSAppPauseOnBackground true",
                                            "setRequestConfiguration child=true devices=4",
                                            "initialize",
                                            "runOnMainThread",
                                            "createBanner ban-1 fullWidth Bottom",
                                            "banner.loadAd",
                                            "banner.destroy",
                                            "createInterstitial int-1",
                                            "interstitial.loadAd",
                                            "interstitial.show loaded=false",
                                            "interstitial.destroy",
                                            "createRewarded rew-1",
                                            "rewarded.loadAd",
                                            "rewarded.show"};
    EXPECT_EQ(fake.calls(), expected);
    EXPECT_EQ(fake.requestConfiguration().testDeviceIds.at(0), kSimulator);
}

TEST(FakeAds, LoadsAnswerAsScriptedWhenDelivered) {
    FakeAds fake;
    fake.setLoadOutcome(AdKind::Banner, LoadOutcome::Fail, "No fill");
    fake.setLoadOutcome(AdKind::Rewarded, LoadOutcome::NeverAnswer);
    Listener l;
    auto banner = fake.createBanner("b", AdSize::fullWidth(), AdPosition::Bottom);
    auto inter = fake.createInterstitial("i");
    auto gone = fake.createInterstitial("i2");
    auto rewarded = fake.createRewarded("r");
    l.bind(*banner);
    l.bind(*inter);
    l.bind(*gone);
    l.bind(*rewarded);
    banner->loadAd({});
    inter->loadAd({});
    gone->loadAd({});
    // Destroyed while its load is still waiting. It must then stay silent, so no line for it
    // appears below and it no longer counts as pending.
    gone->destroy();
    rewarded->loadAd({});
    EXPECT_TRUE(l.heard.empty()) << "nothing answers before the test delivers";

    fake.deliverLoads();
    // Four loads were asked for and two are heard: the destroyed ad and the one set never to
    // answer add nothing.
    EXPECT_EQ(l.heard, (std::vector<std::string>{"banner failed No fill", "interstitial loaded"}));
    EXPECT_TRUE(inter->isLoaded());
    EXPECT_FALSE(rewarded->isLoaded());
    EXPECT_EQ(fake.pendingLoads(), 1u) << "the rewarded load never answers";

    inter->show();
    EXPECT_EQ(fake.calls().back(), "interstitial.show loaded=true");
    EXPECT_FALSE(inter->isLoaded()) << "a shown interstitial is used up";

    // Told to answer after all, the hanging load loads; its show then runs its notifications.
    fake.setLoadOutcome(AdKind::Rewarded, LoadOutcome::Succeed);
    // The outcome is looked up at delivery, not when loadAd was called, so the waiting load
    // follows the new setting.
    fake.deliverLoads();
    rewarded->show();
    fake.deliverShows();
    // Skips the two lines already checked above. The reward comes before the closing.
    EXPECT_EQ(std::vector<std::string>(l.heard.begin() + 2, l.heard.end()),
              (std::vector<std::string>{"rewarded loaded", "rewarded opening", "reward coins", "rewarded closed"}));
    // A rewarded ad is used up by its show, so a second one without a new load reports a failure.
    rewarded->show();
    fake.deliverShows();
    EXPECT_EQ(l.heard.back(), "rewarded failed to show The ad is not loaded");
}

TEST(FakeAds, InitialisationAndMainThreadActionsRunWhenTheTestSays) {
    FakeAds fake;
    int ready = 0, ran = 0;
    // The callback does no counting of ran itself but hands that to the main thread, so the two
    // counters show the two stages apart.
    fake.initialize([&](const InitializationStatus&) {
        ++ready;
        fake.runOnMainThread([&] { ++ran; });
    });
    EXPECT_EQ(ready, 0);
    // An SDK thread reports completion; the action it hands over waits for the main thread.
    std::thread sdkThread([&] { fake.completeInitialization(); });
    // The counters are plain ints written on the other thread. Joining first makes it right to
    // read them here.
    sdkThread.join();
    // Completing a second time must not call the callback again.
    fake.completeInitialization();
    EXPECT_EQ(ready, 1) << "the callback runs once";
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(fake.pendingMainThreadActions(), 1u);
    fake.pump();
    EXPECT_EQ(ran, 1);

    LogCapture log;
    // The failing action is queued ahead of the good one, so ran reaching 2 shows that pump went
    // on after logging the error.
    fake.runOnMainThread([] { throw std::runtime_error("no catalogue record"); });
    fake.runOnMainThread([&] { ++ran; });
    fake.pump();
    EXPECT_TRUE(Log::contains("Error in AdsSdk.runOnMainThread: no catalogue record"));
    EXPECT_EQ(ran, 2) << "a failing action does not stop the next";
}

TEST(FakeAds, TrackingOnlyWarnsOffIOS) {
    FakeTracking tracking;
    LogCapture log;
    // A starting value that the test never sends as an answer, so the later check can tell that no
    // answer has come.
    int status = -1;
    tracking.requestAuthorization([&](int s) { status = s; });
    EXPECT_EQ(tracking.calls(), std::vector<std::string>{"requestAuthorization"});
    // The request logs one warning and returns without calling back; the status arrives only
    // through answer.
    EXPECT_EQ(Log::count(kTrackingNotIOS), 1u);
    EXPECT_EQ(status, -1);
    tracking.answer(3);
    EXPECT_EQ(status, 3);
}

TEST(Ads, TheFrameLoopPumpsTheCurrentSdk) {
    auto fake = std::make_shared<FakeAds>();
    setSdk(fake);
    World w;
    int ran = 0;
    sdk().runOnMainThread([&] { ++ran; });
    w.step();
    EXPECT_EQ(ran, 1);
    // Puts the built-in SDK back. The current SDK is shared by the whole program, so this also
    // keeps the fake from staying on for later tests.
    setSdk(nullptr);
    sdk().runOnMainThread([&] { ++ran; });  // the quiet built-in SDK keeps this promise too
    w.step();
    EXPECT_EQ(ran, 2);
    // The second action went to the built-in SDK, so the fake has recorded just the first.
    EXPECT_EQ(fake->calls(), std::vector<std::string>{"runOnMainThread"});
}

TEST(TestAdNetwork, InitialisesAndLoadsAfterItsDelaysAndShowsUntilClosed) {
    // The network reads the time through the lambda, which refers to this variable. Adding to it
    // moves the clock without any waiting, but nothing happens until the next pump.
    double now = 100;
    TestAdNetwork net(TestAdNetwork::Timing{}, [&] { return now; });
    Listener l;
    bool ready = false;
    net.initialize([&](const InitializationStatus& s) { ready = s.ready; });
    net.pump();
    EXPECT_FALSE(ready);
    now += 0.3;
    net.pump();
    EXPECT_TRUE(ready);
    EXPECT_TRUE(net.initialized());

    auto banner = net.createBanner("b", AdSize::fullWidth(), AdPosition::Bottom);
    auto inter = net.createInterstitial("i");
    l.bind(*banner);
    l.bind(*inter);
    banner->loadAd({});
    inter->loadAd({});
    now += 0.49;
    net.pump();
    EXPECT_TRUE(l.heard.empty()) << "nothing loads in under half a second";
    EXPECT_FALSE(net.bannerVisible());
    // Asking too early has no effect and is not remembered: the ad does not pop up once its load
    // completes.
    inter->show();
    EXPECT_FALSE(net.interstitialShowing()) << "an interstitial that has not loaded does not show";

    // 0.49 and 0.52 make 1.01 s since the loads were asked for, just past the full second.
    now += 0.52;
    net.pump();
    EXPECT_EQ(l.heard.size(), 2u) << "both load within a second";
    EXPECT_TRUE(net.bannerVisible());
    EXPECT_EQ(net.bannerLabel(), "Test ad \u2014 banner");
    ScreenState screen;  // 540 x 960 at 160 dpi: a 90-pixel strip along the bottom
    EXPECT_EQ(net.bannerRect(screen), (Rect{0, 0, 540, 90}));

    inter->show();
    EXPECT_TRUE(net.interstitialShowing());
    // Showing uses up the loaded ad at once, before it is closed.
    EXPECT_FALSE(inter->isLoaded());
    net.closeInterstitial();
    EXPECT_FALSE(net.interstitialShowing());

    banner->destroy();
    EXPECT_FALSE(net.bannerVisible());
}

TEST(TestAdNetwork, ARewardedShowReportsThroughThePump) {
    double now = 0;
    TestAdNetwork net(TestAdNetwork::Timing{}, [&] { return now; });
    Listener l;
    auto r = net.createRewarded("r");
    l.bind(*r);
    // Nothing has been loaded, so this show fails, but the Listener hears of it only after the
    // pump.
    r->show();
    net.pump();
    EXPECT_EQ(l.heard, std::vector<std::string>{"rewarded failed to show The ad is not loaded"});
    r->loadAd({});
    now += 1;
    net.pump();
    r->show();
    EXPECT_TRUE(net.rewardedShowing());
    // The two lines so far are the failed show and the load. The opening is not yet among them.
    EXPECT_EQ(l.heard.size(), 2u) << "notifications wait for the pump, never inside the call";
    net.pump();
    // The true lets the viewer earn the reward, which is why its line comes before the closing
    // one.
    net.closeRewarded(true);
    net.pump();
    // Leaves out the first line, the failed show checked earlier.
    EXPECT_EQ(std::vector<std::string>(l.heard.begin() + 1, l.heard.end()),
              (std::vector<std::string>{"rewarded loaded", "rewarded opening", "reward coins", "rewarded closed"}));
}
