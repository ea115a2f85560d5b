#pragma once
// A scriptable advertising SDK for tests. It records every call as a readable line
//   "setIOSAppPauseOnBackground true", "setRequestConfiguration child=true devices=4",
//   "initialize", "runOnMainThread", "createBanner <id> fullWidth Bottom", "banner.loadAd",
//   "banner.destroy", "createInterstitial <id>", "interstitial.loadAd",
//   "interstitial.show loaded=false", "interstitial.destroy", "createRewarded <id>",
//   "rewarded.loadAd", "rewarded.show"
// (queries such as isLoaded are not recorded), and answers only when the test says so:
// completeInitialization(), deliverLoads(), deliverShows(), pump(). Notifications run on the
// thread that asks for the delivery; nothing here starts a thread.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/services/Ads.h"

namespace engine::ads {

enum class AdKind { Banner, Interstitial, Rewarded };
enum class LoadOutcome { Succeed, Fail, NeverAnswer };

namespace detail {
struct FakeState;

// What every kind of ad shares: its unit id, and a load that answers as scripted for its kind
// ("<kind>.loadAd"); a destroyed ad hears nothing more.
template <class Interface, AdKind Kind>
class FakeAd : public Interface, public std::enable_shared_from_this<FakeAd<Interface, Kind>> {
public:
    FakeAd(std::shared_ptr<FakeState> s, std::string id);
    void loadAd(const AdRequest& request) override;

    const std::string adUnitId;
    bool loaded() const;
    bool destroyed() const;

protected:
    // Records "<kind>.destroy"; the ad reads as not loaded from then on.
    void markDestroyed();

    std::shared_ptr<FakeState> state_;
    bool loaded_ = false, destroyed_ = false;
};
}  // namespace detail

class FakeBanner final : public detail::FakeAd<BannerView, AdKind::Banner> {
public:
    FakeBanner(std::shared_ptr<detail::FakeState> s, std::string id, AdSize size, AdPosition position);
    void destroy() override { markDestroyed(); }

    const AdSize size;
    const AdPosition position;
};

class FakeInterstitial final : public detail::FakeAd<InterstitialAd, AdKind::Interstitial> {
public:
    using FakeAd::FakeAd;
    bool isLoaded() const override { return loaded(); }
    // Shows it when loaded (a shown interstitial is used up: it reads as not loaded afterwards).
    void show() override;
    void destroy() override { markDestroyed(); }

    int timesShown() const;  // shows of a loaded ad

private:
    int shown_ = 0;
};

class FakeRewarded final : public detail::FakeAd<RewardedAd, AdKind::Rewarded> {
public:
    using FakeAd::FakeAd;
    bool isLoaded() const override { return loaded(); }
    // Queues its show notifications for deliverShows(): opening, the reward (unless the test
    // said the player leaves early), closed; or failed to show when it has not loaded.
    void show() override;
};

class FakeAds final : public AdsSdk {
public:
    FakeAds();

    // ---- the script ---------------------------------------------------------------------
    // How loads of this kind answer (all succeed until told otherwise). Read at delivery.
    void setLoadOutcome(AdKind kind, LoadOutcome outcome, std::string failureMessage = "No fill");
    // Whether a rewarded ad shown to its end grants the reward (true until told otherwise).
    void setRewardEarned(bool earned);
    // Runs the callback given to initialize, once; later calls do nothing.
    void completeInitialization(InitializationStatus status = {});
    // Answers the loads asked for so far, as scripted for their kinds. Loads of a kind that
    // never answers stay pending; loads of destroyed ads are dropped.
    void deliverLoads();
    // Delivers the notifications of the rewarded shows asked for so far.
    void deliverShows();

    // ---- what happened ------------------------------------------------------------------
    std::vector<std::string> calls() const;
    void clearCalls();
    RequestConfiguration requestConfiguration() const;
    bool initializeCalled() const;
    std::size_t pendingLoads() const;
    std::size_t pendingMainThreadActions() const;
    // Every ad created, oldest first (destroyed ones stay listed).
    std::vector<std::shared_ptr<FakeBanner>> banners() const;
    std::vector<std::shared_ptr<FakeInterstitial>> interstitials() const;
    std::vector<std::shared_ptr<FakeRewarded>> rewardedAds() const;

    // ---- AdsSdk -------------------------------------------------------------------------
    void setIOSAppPauseOnBackground(bool pause) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    // Queued; pump() runs what was queued before it began (what the actions queue waits for
    // the next pump, as the next frame).
    void runOnMainThread(std::function<void()> action) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;
    void pump() override;

private:
    // Creates an ad of one kind, records the call and lists the ad.
    template <class Ad, class... Args>
    std::shared_ptr<Ad> create(std::vector<std::shared_ptr<Ad>>& list, std::string call, Args&&... args);

    std::shared_ptr<detail::FakeState> state_;
    std::vector<std::shared_ptr<FakeBanner>> banners_;  // guarded by the state's lock
    std::vector<std::shared_ptr<FakeInterstitial>> interstitials_;
    std::vector<std::shared_ptr<FakeRewarded>> rewarded_;
};

// The permission service as on a phone that is not iOS: logs kTrackingNotIOS and records
// "requestAuthorization"; answer() lets a test deliver a status all the same.
class FakeTracking final : public TrackingPermission {
public:
    void requestAuthorization(std::function<void(int status)> onStatus) override;
    void answer(int status);
    std::vector<std::string> calls() const { return calls_; }

private:
    std::vector<std::string> calls_;
    std::vector<std::function<void(int)>> waiting_;
};

}  // namespace engine::ads
