/*
 * Queues what the game asks of an advertising SDK and answers only when a test calls for it. Each
 * request adds a line to a shared call log, and requests that expect an answer leave a closure in
 * FakeState. The deliver methods and pump take those closures out under the state's mutex, release
 * it and then run them, so a listener can call straight back in without deadlock. Queued closures
 * hold their ad weakly, while the lists in FakeAds own it. FakeTracking queues permission
 * callbacks in the same way, but without a lock.
 */
#include "tests/support/FakeAds.h"

#include <map>
#include <mutex>
#include <type_traits>

#include "engine/log.h"

namespace engine::ads {

namespace detail {

// Shared by the fake and its ads, so an ad the game still holds never outlives what it records
// into. It holds the ads only weakly (they hold it). Callbacks never run under the lock: a
// notification may call back into the SDK.
struct FakeState {
    // The defaults are the script for a kind no test has set: looking it up in outcomes inserts
    // this entry, so its loads succeed.
    struct Outcome {
        LoadOutcome outcome = LoadOutcome::Succeed;
        std::string message = "No fill";
    };
    // Keeps the kind beside the answer because the outcome is looked up when the load is
    // delivered, not when it is asked for.
    struct PendingLoad {
        AdKind kind;
        std::function<void(bool ok, const std::string& message)> answer;
    };

    mutable std::mutex mutex;
    std::vector<std::string> calls;
    RequestConfiguration configuration;
    bool initializeCalled = false;
    std::function<void(const InitializationStatus&)> onInitialized;
    std::map<AdKind, Outcome> outcomes;
    bool rewardEarned = true;
    std::vector<PendingLoad> loads;
    std::vector<std::function<void()>> shows;
    std::vector<std::function<void()>> mainThread;

    // Takes the lock itself. Code already holding it must push to calls directly, since std::mutex
    // cannot be locked twice by one thread.
    void record(std::string line) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(line));
    }
};

}  // namespace detail

namespace {

// Width -1 with height 0 marks the full-width size; any other pair prints as numbers, so 320 by 50
// gives "320x50".
std::string sizeName(AdSize s) {
    if (s.width == -1 && s.height == 0) return "fullWidth";
    return std::to_string(s.width) + "x" + std::to_string(s.height);
}

const char* positionName(AdPosition p) {
    return p == AdPosition::Top ? "Top" : "Bottom";
}

// Calls a notification with a copy of the listener: the listener may replace the ad's own.
template <class... A>
void notify(const char* where, const std::function<void(A...)>& listener, const std::type_identity_t<A>&... args) {
    // A listener the game never set is simply skipped.
    if (!listener) return;
    auto copy = listener;
    runCallback(where, [&] { copy(args...); });
}

}  // namespace

// ---- ads -------------------------------------------------------------------------------------

namespace {

struct KindNames {
    const char* call;    // the recorded calls' prefix: "banner.loadAd"
    const char* loaded;  // the notifications' names in a callback's error line
    const char* failed;
};
// Indexed by the value of AdKind, so the rows must stay in the enum's order: Banner 0,
// Interstitial 1, Rewarded 2.
constexpr KindNames kKindNames[] = {
    {"banner", "BannerView.onAdLoaded", "BannerView.onAdFailedToLoad"},
    {"interstitial", "InterstitialAd.onAdLoaded", "InterstitialAd.onAdFailedToLoad"},
    {"rewarded", "RewardedAd.onAdLoaded", "RewardedAd.onAdFailedToLoad"},
};

const KindNames& namesOf(AdKind kind) {
    return kKindNames[static_cast<int>(kind)];
}

}  // namespace

namespace detail {

template <class Interface, AdKind Kind>
FakeAd<Interface, Kind>::FakeAd(std::shared_ptr<FakeState> s, std::string id)
    : adUnitId(std::move(id)), state_(std::move(s)) {}

// Queues one answer per call, so two loads before a delivery bring two notifications. The
// request's contents are ignored.
template <class Interface, AdKind Kind>
void FakeAd<Interface, Kind>::loadAd(const AdRequest&) {
    // A strong pointer here would make a cycle, ad to state to queued load to ad, and a load that
    // never answers would keep all of them alive. The ad must already be owned by a shared_ptr,
    // which create() sees to.
    std::weak_ptr<FakeAd> self = this->weak_from_this();
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back(std::string(namesOf(Kind).call) + ".loadAd");
    state_->loads.push_back({Kind, [self](bool ok, const std::string& message) {
                                 auto ad = self.lock();
                                 if (!ad) return;
                                 {
                                     // Locked only for this inner block, because the listeners
                                     // called below may ask loaded() or load again, and both take
                                     // the same mutex.
                                     std::lock_guard l(ad->state_->mutex);
                                     if (ad->destroyed_) return;
                                     // Set before the listener runs, so isLoaded() is already true
                                     // inside onAdLoaded. A failed reload also clears an earlier
                                     // success.
                                     ad->loaded_ = ok;
                                 }
                                 if (ok)
                                     notify(namesOf(Kind).loaded, ad->onAdLoaded);
                                 else
                                     notify(namesOf(Kind).failed, ad->onAdFailedToLoad, AdError{message});
                             }});
}

template <class Interface, AdKind Kind>
bool FakeAd<Interface, Kind>::loaded() const {
    std::lock_guard lock(state_->mutex);
    return loaded_;
}

template <class Interface, AdKind Kind>
bool FakeAd<Interface, Kind>::destroyed() const {
    std::lock_guard lock(state_->mutex);
    return destroyed_;
}

// Loads still queued are not removed here; they count as pending until deliverLoads() reaches
// them, and their closure then sees destroyed_ and returns.
template <class Interface, AdKind Kind>
void FakeAd<Interface, Kind>::markDestroyed() {
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back(std::string(namesOf(Kind).call) + ".destroy");
    destroyed_ = true;
    loaded_ = false;
}

// The template's bodies live in this file, so each kind is instantiated here for other files to
// link against. A new kind needs a line here and a row in kKindNames.
template class FakeAd<BannerView, AdKind::Banner>;
template class FakeAd<InterstitialAd, AdKind::Interstitial>;
template class FakeAd<RewardedAd, AdKind::Rewarded>;

}  // namespace detail

FakeBanner::FakeBanner(std::shared_ptr<detail::FakeState> s, std::string id, AdSize sz, AdPosition pos)
    : FakeAd(std::move(s), std::move(id)), size(sz), position(pos) {}

// Notifies nobody. The attempt is logged before the check, so load, deliver, show, show records
// loaded=true and then loaded=false, and timesShown() is 1.
void FakeInterstitial::show() {
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back(std::string("interstitial.show loaded=") + (loaded_ ? "true" : "false"));
    if (!loaded_) return;
    loaded_ = false;
    ++shown_;
}

int FakeInterstitial::timesShown() const {
    std::lock_guard lock(state_->mutex);
    return shown_;
}

void FakeRewarded::show() {
    std::weak_ptr<FakeAd> self = weak_from_this();
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back("rewarded.show");
    // The failure is queued as well, so the game hears of it from deliverShows() and not from
    // inside show().
    if (!loaded_) {
        state_->shows.push_back([self] {
            if (auto ad = self.lock())
                notify("RewardedAd.onAdFailedToShow", ad->onAdFailedToShow, AdError{"The ad is not loaded"});
        });
        return;
    }
    loaded_ = false;
    // Fixed at the time of the show, unlike a load's outcome: a later setRewardEarned() affects
    // only later shows.
    const bool earned = state_->rewardEarned;
    state_->shows.push_back([self, earned] {
        // This strong pointer keeps the ad alive through all three notifications, even if a
        // listener drops the game's own reference.
        auto ad = self.lock();
        if (!ad) return;
        notify("RewardedAd.onAdOpening", ad->onAdOpening);
        if (earned) notify("RewardedAd.onUserEarnedReward", ad->onUserEarnedReward, Reward{});
        notify("RewardedAd.onAdClosed", ad->onAdClosed);
    });
}

// ---- the SDK ---------------------------------------------------------------------------------

FakeAds::FakeAds() : state_(std::make_shared<detail::FakeState>()) {}

void FakeAds::setLoadOutcome(AdKind kind, LoadOutcome outcome, std::string failureMessage) {
    std::lock_guard lock(state_->mutex);
    state_->outcomes[kind] = {outcome, std::move(failureMessage)};
}

void FakeAds::setRewardEarned(bool earned) {
    std::lock_guard lock(state_->mutex);
    state_->rewardEarned = earned;
}

void FakeAds::completeInitialization(InitializationStatus status) {
    std::function<void(const InitializationStatus&)> done;
    {
        std::lock_guard lock(state_->mutex);
        done = std::move(state_->onInitialized);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly; a
        // second completion then finds nothing to run.
        state_->onInitialized = nullptr;
    }
    if (done) runCallback("AdsSdk.initialize", [&] { done(status); });
}

void FakeAds::deliverLoads() {
    std::vector<detail::FakeState::PendingLoad> answering;
    // Runs parallel to answering, index by index. Copying the outcomes means a listener that
    // changes the script affects the next delivery, not this one.
    std::vector<detail::FakeState::Outcome> outcomes;
    {
        std::lock_guard lock(state_->mutex);
        std::vector<detail::FakeState::PendingLoad> keep;
        for (auto& load : state_->loads) {
            const auto outcome = state_->outcomes[load.kind];
            if (outcome.outcome == LoadOutcome::NeverAnswer) {
                keep.push_back(std::move(load));
            } else {
                answering.push_back(std::move(load));
                outcomes.push_back(outcome);
            }
        }
        // With a banner set to succeed, an interstitial to never answer and a rewarded ad to fail,
        // two loads are answered and the interstitial's stays. Loads that listeners ask for below
        // join this list and wait for the next call.
        state_->loads = std::move(keep);
    }
    for (std::size_t i = 0; i < answering.size(); ++i)
        answering[i].answer(outcomes[i].outcome == LoadOutcome::Succeed, outcomes[i].message);
}

void FakeAds::deliverShows() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(state_->mutex);
        // Swapping leaves an empty queue, so a show requested by a listener, say from onAdClosed,
        // waits for the next delivery.
        now.swap(state_->shows);
    }
    for (auto& f : now) f();
}

std::vector<std::string> FakeAds::calls() const {
    std::lock_guard lock(state_->mutex);
    return state_->calls;
}

// Clears the log alone; the configuration, initializeCalled() and the queues stay as they were.
void FakeAds::clearCalls() {
    std::lock_guard lock(state_->mutex);
    state_->calls.clear();
}

RequestConfiguration FakeAds::requestConfiguration() const {
    std::lock_guard lock(state_->mutex);
    return state_->configuration;
}

bool FakeAds::initializeCalled() const {
    std::lock_guard lock(state_->mutex);
    return state_->initializeCalled;
}

std::size_t FakeAds::pendingLoads() const {
    std::lock_guard lock(state_->mutex);
    return state_->loads.size();
}

std::size_t FakeAds::pendingMainThreadActions() const {
    std::lock_guard lock(state_->mutex);
    return state_->mainThread.size();
}

// Returns a copy of the list, but the ads in it are the same objects the game holds.
std::vector<std::shared_ptr<FakeBanner>> FakeAds::banners() const {
    std::lock_guard lock(state_->mutex);
    return banners_;
}

std::vector<std::shared_ptr<FakeInterstitial>> FakeAds::interstitials() const {
    std::lock_guard lock(state_->mutex);
    return interstitials_;
}

std::vector<std::shared_ptr<FakeRewarded>> FakeAds::rewardedAds() const {
    std::lock_guard lock(state_->mutex);
    return rewarded_;
}

void FakeAds::setIOSAppPauseOnBackground(bool pause) {
    state_->record(std::string("setIOSAppPauseOnBackground ") + (pause ? "true" : "false"));
}

void FakeAds::setRequestConfiguration(const RequestConfiguration& c) {
    std::lock_guard lock(state_->mutex);
    state_->configuration = c;
    state_->calls.push_back(std::string("setRequestConfiguration child=") +
                            (c.tagForChildDirectedTreatment ? "true" : "false") +
                            " devices=" + std::to_string(c.testDeviceIds.size()));
}

// Holds one callback: calling this again before completion replaces the first, which then never
// runs.
void FakeAds::initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back("initialize");
    state_->initializeCalled = true;
    state_->onInitialized = std::move(onComplete);
}

void FakeAds::runOnMainThread(std::function<void()> action) {
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back("runOnMainThread");
    // An empty action is logged but not queued, so pendingMainThreadActions() can be lower than
    // the number of logged calls.
    if (action) state_->mainThread.push_back(std::move(action));
}

// The ad is built before the lock is taken; logging and listing then happen in one locked step, so
// the log and the list agree on order.
template <class Ad, class... Args>
std::shared_ptr<Ad> FakeAds::create(std::vector<std::shared_ptr<Ad>>& list, std::string call, Args&&... args) {
    auto ad = std::make_shared<Ad>(state_, std::forward<Args>(args)...);
    std::lock_guard lock(state_->mutex);
    state_->calls.push_back(std::move(call));
    list.push_back(ad);
    return ad;
}

std::shared_ptr<BannerView> FakeAds::createBanner(const std::string& id, AdSize size, AdPosition position) {
    return create(banners_, "createBanner " + id + " " + sizeName(size) + " " + positionName(position), id, size,
                  position);
}

std::shared_ptr<InterstitialAd> FakeAds::createInterstitial(const std::string& id) {
    return create(interstitials_, "createInterstitial " + id, id);
}

std::shared_ptr<RewardedAd> FakeAds::createRewarded(const std::string& id) {
    return create(rewarded_, "createRewarded " + id, id);
}

void FakeAds::pump() {
    std::vector<std::function<void()>> now;
    {
        std::lock_guard lock(state_->mutex);
        now.swap(state_->mainThread);
    }
    for (auto& a : now) runCallback("AdsSdk.runOnMainThread", a);
}

// ---- tracking --------------------------------------------------------------------------------

void FakeTracking::requestAuthorization(std::function<void(int)> onStatus) {
    calls_.push_back("requestAuthorization");
    Log::write(kTrackingNotIOS);
    if (onStatus) waiting_.push_back(std::move(onStatus));
}

void FakeTracking::answer(int status) {
    // Taken out first, so a request made from inside a callback waits for the next answer().
    // Everyone waiting now gets the same status.
    auto now = std::move(waiting_);
    waiting_.clear();
    for (auto& f : now) runCallback("TrackingPermission.requestAuthorization", [&] { f(status); });
}

}  // namespace engine::ads
