#pragma once
// The advertising SDK as the game sees it: configuration, initialisation, a main-thread
// executor, banners, interstitials and rewarded ads with their notifications, and the
// platform's tracking-permission service. Backends provide an implementation: a scriptable
// fake for tests (FakeAds.h) and a local test network for the desktop (TestAdNetwork.h).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/Screen.h"

namespace engine::ads {

// The SDK's keyword for "any emulator" in the test device list.
inline constexpr const char* kSimulator = "SIMULATOR";

struct RequestConfiguration {
    bool tagForChildDirectedTreatment = false;
    std::vector<std::string> testDeviceIds;
};

struct AdRequest {};  // no keywords, no extras

struct AdError {
    std::string message;
    std::string toString() const { return message; }
};

struct Reward {
    std::string type = "coins";
    double amount = 1;
};

struct InitializationStatus {
    bool ready = true;
};

enum class AdPosition { Top, Bottom };

// Width -1: the full width of the screen; height 0: chosen by the SDK for the device.
struct AdSize {
    int width = -1;
    int height = 0;
    static AdSize fullWidth() { return {}; }
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void destroy() = 0;
    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void()> onAdClosed;
};

class InterstitialAd {
public:
    virtual ~InterstitialAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;  // full screen when loaded; may be called before it has loaded
    virtual void destroy() = 0;
    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
};

class RewardedAd {
public:
    virtual ~RewardedAd() = default;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    std::function<void()> onAdLoaded;
    std::function<void(const AdError&)> onAdFailedToLoad;
    std::function<void()> onAdOpening;
    std::function<void(const AdError&)> onAdFailedToShow;
    std::function<void()> onAdClosed;
    std::function<void(const Reward&)> onUserEarnedReward;
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    virtual void setIOSAppPauseOnBackground(bool pause) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    // The callback runs once, when the SDK is ready (possibly on another thread).
    virtual void initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    // Runs the action on the engine's main thread at the next frame.
    virtual void runOnMainThread(std::function<void()> action) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) = 0;
    // Called by the frame loop once per frame on the main thread: runs queued main-thread
    // actions and delivers what is due.
    virtual void pump() = 0;
    // The part of the screen a shown banner covers, in screen pixels (origin bottom left);
    // empty while no banner is shown. Layouts keep their controls out of it.
    virtual Rect bannerArea(const ScreenState&) const { return {}; }
};

// The platform's tracking-permission service: a system dialog on iOS, a log warning elsewhere.
class TrackingPermission {
public:
    virtual ~TrackingPermission() = default;
    virtual void requestAuthorization(std::function<void(int status)> onStatus) = 0;
};

// The SDK and the permission service the current world uses; never null (a quiet built-in
// one that loads nothing stands in until a backend sets another). Setting null puts the
// built-in one back. The one replaced stays alive until the next replacement, so an SDK may be
// replaced from inside its own pump.
AdsSdk& sdk();
void setSdk(std::shared_ptr<AdsSdk> s);
TrackingPermission& tracking();
void setTracking(std::shared_ptr<TrackingPermission> t);

// The warning the permission service writes on a platform that is not iOS.
inline constexpr const char* kTrackingNotIOS =
    "Tracking permission requested on a platform that is not iOS: no dialog is shown";

// Runs an SDK notification or main-thread action for an SDK implementation: what it throws is
// logged ("Error in <where>: ...") and the SDK goes on, as the engine's dispatch does.
void runCallback(const char* where, const std::function<void()>& call);

}  // namespace engine::ads
