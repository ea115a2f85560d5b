/*
 * Simulates an ad network in memory: requests change ad states or queue work under one mutex, and
 * pump() turns whatever is due into callbacks after releasing it. The network object and its ads
 * share one core, and the core's weak list lets queries and close calls reach each ad's state. A
 * load sets a due time from the clock; the first pump at or after it marks the ad loaded, and
 * showing a full-screen ad uses that up. Without calls to pump() no load finishes and no listener
 * hears anything.
 */
#include "engine/services/TestAdNetwork.h"

#include <algorithm>
#include <mutex>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/scene/World.h"

namespace engine::ads {

namespace {

// The order counts: each value is also the index of its name in kLoadedNames.
enum class Kind { Banner, Interstitial, Rewarded };

// What the network keeps of every ad, under the core's lock.
struct AdState {
    Kind kind;
    AdPosition position = AdPosition::Bottom;
    bool loading = false;
    // Clock time from which pump() may finish the load; it means something only while loading is
    // set.
    double due = 0;
    bool loaded = false;
    bool destroyed = false;
    bool showing = false;
};

class TestAd {
public:
    virtual ~TestAd() = default;
    virtual void notifyLoaded() = 0;
    AdState state;
};

// The notification of a finished load, by kind.
constexpr const char* kLoadedNames[] = {"BannerView.onAdLoaded", "InterstitialAd.onAdLoaded", "RewardedAd.onAdLoaded"};

// The types come from the listener alone; type_identity_t keeps the arguments out of deduction, so
// they convert as in an ordinary call.
template <class... A>
void notify(const char* where, const std::function<void(A...)>& listener, const std::type_identity_t<A>&... args) {
    if (!listener) return;
    auto copy = listener;  // the listener may replace the ad's own
    runCallback(where, [&] { copy(args...); });
}

// The engine's unscaled clock, not the machine's: what the network does then follows the
// frames' steps, and a recorded session plays back with the same ads at the same frames.
double engineSeconds() {
    // Without a current world the time reads 0, so a load with a positive delay stays pending
    // until a world's clock passes its due time.
    World* w = World::current();
    return w ? w->clock().unscaledTime : 0.0;
}

}  // namespace

namespace detail {

// Shared by the network and its ads: an ad the game still holds may outlive the network. Holds
// the ads weakly. Callbacks never run under the lock: a listener may call back into the SDK.
struct TestNetworkCore {
    mutable std::mutex mutex;
    TestAdNetwork::Timing timing;
    TestAdNetwork::Clock clock;
    std::minstd_rand rng{20240601};  // its own stream: the game's seeded random stays untouched
    std::function<void(const InitializationStatus&)> onInitialized;
    double initializedAt = 0;
    bool initialized = false;
    std::vector<std::function<void()>> mainThread;
    std::vector<std::function<void()>> notifications;  // delivered at the next pump
    std::vector<std::weak_ptr<TestAd>> ads;

    double now() const { return clock(); }
    double loadDelay() {
        // The distribution needs lo <= hi, so a maximum below the minimum is raised to it: 2 and 1
        // give a delay of 2.
        const double lo = timing.loadMinSeconds, hi = std::max(timing.loadMinSeconds, timing.loadMaxSeconds);
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    // The caller holds the mutex. With the clock at 10 and a delay of 0.7, the ad is due at 10.7.
    // Loading again draws a new due time in place of the old one and drops what was loaded, so a
    // visible banner disappears until the new load finishes. A destroyed ad is never marked as
    // loading, so pump() passes it by.
    void startLoad(AdState& s) {
        s.loading = !s.destroyed;
        s.loaded = false;
        s.due = now() + loadDelay();
    }
    // The caller holds the mutex, and f runs under it, so f must not call anything that locks it
    // again. The strong reference keeps the ad alive while f uses it.
    template <class F>
    void forEach(Kind kind, F f) const {
        for (const auto& w : ads)
            if (auto ad = w.lock(); ad && ad->state.kind == kind) f(*ad);
    }
};

}  // namespace detail

namespace {

using Core = detail::TestNetworkCore;

// What every kind of ad does alike: a load takes a while and always fills.
template <class Interface, Kind K>
class TestAdOf : public Interface, public TestAd {
public:
    TestAdOf(std::shared_ptr<Core> c, AdPosition position) : core_(std::move(c)) {
        // Fixed for the ad's life: forEach() selects by it, and closeRewarded() relies on it for
        // its downcast.
        state.kind = K;
        state.position = position;
    }
    void loadAd(const AdRequest&) override {
        std::lock_guard lock(core_->mutex);
        core_->startLoad(state);
    }
    // Called by pump() without the lock, so the listener may start another load or show the ad.
    void notifyLoaded() override { notify(kLoadedNames[static_cast<int>(K)], this->onAdLoaded); }

protected:
    bool loadedNow() const {
        std::lock_guard lock(core_->mutex);
        return state.loaded;
    }
    // Nothing resets destroyed, so a later loadAd() has no effect. The ad stays in the core's list
    // until its last owner lets go and a pump removes the entry.
    void destroyNow() {
        std::lock_guard lock(core_->mutex);
        state.destroyed = true;
        state.loading = state.loaded = state.showing = false;
    }

    std::shared_ptr<Core> core_;
};

class TestBanner final : public TestAdOf<BannerView, Kind::Banner> {
public:
    using TestAdOf::TestAdOf;
    void destroy() override { destroyNow(); }
};

class TestInterstitial final : public TestAdOf<InterstitialAd, Kind::Interstitial> {
public:
    using TestAdOf::TestAdOf;
    bool isLoaded() const override { return loadedNow(); }
    // Shows it when it has loaded; a shown ad is used up. Not loaded: nothing, as on a phone.
    void show() override {
        std::lock_guard lock(core_->mutex);
        if (!state.loaded) return;
        // One load gives one show: a second show() does nothing until another loadAd() has
        // finished.
        state.loaded = false;
        state.showing = true;
    }
    void destroy() override { destroyNow(); }
};

class TestRewarded final : public TestAdOf<RewardedAd, Kind::Rewarded>,
                           public std::enable_shared_from_this<TestRewarded> {
public:
    using TestAdOf::TestAdOf;
    bool isLoaded() const override { return loadedNow(); }
    void show() override {
        // Queued notifications hold the ad weakly, so they neither prolong its life nor reach an
        // ad the game has dropped before the pump.
        std::weak_ptr<TestRewarded> self = weak_from_this();
        std::lock_guard lock(core_->mutex);
        if (!state.loaded) {
            // Queued even though the result is already known: the lock is held here, and a
            // listener that called isLoaded() would deadlock.
            core_->notifications.push_back([self] {
                if (auto ad = self.lock())
                    notify("RewardedAd.onAdFailedToShow", ad->onAdFailedToShow, AdError{"The ad is not loaded"});
            });
            return;
        }
        state.loaded = false;
        state.showing = true;
        core_->notifications.push_back([self] {
            if (auto ad = self.lock()) notify("RewardedAd.onAdOpening", ad->onAdOpening);
        });
    }
    // Under the core's lock: queues the end of the show.
    void close(bool earned) {
        std::weak_ptr<TestRewarded> self = weak_from_this();
        state.showing = false;
        core_->notifications.push_back([self, earned] {
            auto ad = self.lock();
            if (!ad) return;
            // The reward comes before the closing, in one notification, so a listener to
            // onAdClosed can already count on it. The strong reference taken above keeps the ad
            // alive between the two calls.
            if (earned) notify("RewardedAd.onUserEarnedReward", ad->onUserEarnedReward, Reward{});
            notify("RewardedAd.onAdClosed", ad->onAdClosed);
        });
    }
};

// Creates an ad and lists it weakly in the core.
template <class Ad, class Interface>
std::shared_ptr<Interface> createAd(const std::shared_ptr<Core>& core, AdPosition position = AdPosition::Bottom) {
    // Made as the concrete type, which sets up weak_from_this(). The weak entry shares ownership
    // with the returned pointer and expires with its last copy.
    auto ad = std::make_shared<Ad>(core, position);
    std::lock_guard lock(core->mutex);
    core->ads.push_back(ad);
    return ad;
}

}  // namespace

TestAdNetwork::TestAdNetwork() : TestAdNetwork(Timing{}) {}

TestAdNetwork::TestAdNetwork(Timing timing, Clock clock) : core_(std::make_shared<Core>()) {
    core_->timing = timing;
    // An empty clock means the engine's, so the core's clock can be called without a check.
    core_->clock = clock ? std::move(clock) : Clock(engineSeconds);
}

bool TestAdNetwork::initialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

bool TestAdNetwork::bannerVisible() const {
    std::lock_guard lock(core_->mutex);
    bool any = false;
    core_->forEach(Kind::Banner, [&](TestAd& ad) { any = any || (ad.state.loaded && !ad.state.destroyed); });
    return any;
}

AdPosition TestAdNetwork::bannerPosition() const {
    std::lock_guard lock(core_->mutex);
    // Bottom when no banner is loaded; with several, the one created last decides.
    AdPosition p = AdPosition::Bottom;
    core_->forEach(Kind::Banner, [&](TestAd& ad) {
        if (ad.state.loaded && !ad.state.destroyed) p = ad.state.position;
    });
    return p;
}

Rect TestAdNetwork::bannerRect(const ScreenState& screen) const {
    // One density-independent pixel is one pixel at 160 dpi; an unknown dpi counts as that. A
    // screen 1080 high at 320 dpi has density 2 and 540 such pixels, so the banner gets 50, or 100
    // real pixels. At the top its y is 980.
    const float density = screen.dpi > 0 ? screen.dpi / 160.0f : 1.0f;
    const float heightDp = static_cast<float>(screen.height) / density;
    const float bannerDp = heightDp <= 400 ? 32.0f : heightDp <= 720 ? 50.0f : 90.0f;
    const float h = std::min(bannerDp * density, static_cast<float>(screen.height));
    // bannerPosition() takes the lock itself, so this method must not be called with it held.
    const float y = bannerPosition() == AdPosition::Top ? static_cast<float>(screen.height) - h : 0.0f;
    return {0, y, static_cast<float>(screen.width), h};
}

bool TestAdNetwork::interstitialShowing() const {
    std::lock_guard lock(core_->mutex);
    bool any = false;
    core_->forEach(Kind::Interstitial, [&](TestAd& ad) { any = any || ad.state.showing; });
    return any;
}

void TestAdNetwork::closeInterstitial() {
    std::lock_guard lock(core_->mutex);
    // Only the flag changes; unlike closeRewarded(), no notification is queued.
    core_->forEach(Kind::Interstitial, [](TestAd& ad) { ad.state.showing = false; });
}

bool TestAdNetwork::rewardedShowing() const {
    std::lock_guard lock(core_->mutex);
    bool any = false;
    core_->forEach(Kind::Rewarded, [&](TestAd& ad) { any = any || ad.state.showing; });
    return any;
}

void TestAdNetwork::closeRewarded(bool watchedToEnd) {
    std::lock_guard lock(core_->mutex);
    core_->forEach(Kind::Rewarded, [&](TestAd& ad) {
        // The cast holds because only TestRewarded is built with Kind::Rewarded. The showing test
        // makes a second close do nothing, so a reward is not granted twice for one show.
        if (ad.state.showing) static_cast<TestRewarded&>(ad).close(watchedToEnd);
    });
}

void TestAdNetwork::setIOSAppPauseOnBackground(bool) {}
void TestAdNetwork::setRequestConfiguration(const RequestConfiguration&) {}

void TestAdNetwork::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::lock_guard lock(core_->mutex);
    if (core_->initialized || core_->onInitialized) return;  // the callback runs once
    core_->onInitialized = std::move(onComplete);
    // Called at clock time 2 with the default delay, the callback runs in the first pump at 2.3 or
    // later.
    core_->initializedAt = core_->now() + core_->timing.initializationSeconds;
}

void TestAdNetwork::runOnMainThread(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(core_->mutex);
    core_->mainThread.push_back(std::move(action));
}

std::shared_ptr<BannerView> TestAdNetwork::createBanner(const std::string&, AdSize, AdPosition position) {
    return createAd<TestBanner, BannerView>(core_, position);
}

std::shared_ptr<InterstitialAd> TestAdNetwork::createInterstitial(const std::string&) {
    return createAd<TestInterstitial, InterstitialAd>(core_);
}

std::shared_ptr<RewardedAd> TestAdNetwork::createRewarded(const std::string&) {
    return createAd<TestRewarded, RewardedAd>(core_);
}

// Collects the due work under the lock and runs it after the lock is released. Whatever the
// callbacks queue lands in the emptied lists and waits for the next pump, so a callback that
// queues itself again cannot keep this one from ending.
void TestAdNetwork::pump() {
    std::vector<std::function<void()>> actions, notes;
    std::function<void(const InitializationStatus&)> ready;
    std::vector<std::shared_ptr<TestAd>> loaded;
    {
        std::lock_guard lock(core_->mutex);
        // Read once, so all ads in this pump are judged against the same time.
        const double now = core_->now();
        actions.swap(core_->mainThread);
        notes.swap(core_->notifications);
        if (core_->onInitialized && now >= core_->initializedAt) {
            ready = std::move(core_->onInitialized);
            // A moved-from std::function need not be empty; without this the callback could be
            // taken again at the next pump.
            core_->onInitialized = nullptr;
            core_->initialized = true;
        }
        std::erase_if(core_->ads, [](const std::weak_ptr<TestAd>& w) { return w.expired(); });
        for (const auto& w : core_->ads) {
            auto ad = w.lock();
            if (!ad || !ad->state.loading || now < ad->state.due) continue;
            ad->state.loading = false;
            ad->state.loaded = true;
            // The strong reference keeps the ad alive until its listener has been called below.
            loaded.push_back(std::move(ad));
        }
    }
    // Actions queued in earlier frames first; the initialisation callback may queue more,
    // which run at the next pump, as on a phone.
    for (auto& a : actions) runCallback("AdsSdk.runOnMainThread", a);
    if (ready) runCallback("AdsSdk.initialize", [&] { ready(InitializationStatus{}); });
    for (auto& ad : loaded) ad->notifyLoaded();
    for (auto& n : notes) n();
}

}  // namespace engine::ads

namespace engine::ads {

// Gives a default Rect while no banner is up, so a caller need not ask for visibility first.
Rect TestAdNetwork::bannerArea(const ScreenState& screen) const {
    return bannerVisible() ? bannerRect(screen) : Rect{};
}

}  // namespace engine::ads
