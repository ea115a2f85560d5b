#include "engine/services/Ads.h"

#include <exception>
#include <mutex>

#include "engine/log.h"
#include "engine/services/ServiceSlot.h"
#include "engine/time/FrameHooks.h"

namespace engine::ads {
namespace {

// Ads of the quiet SDK: they never load, show nothing and never call back.
class QuietBanner final : public BannerView {
public:
    void loadAd(const AdRequest&) override {}
    void destroy() override {}
};

class QuietInterstitial final : public InterstitialAd {
public:
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}
};

class QuietRewarded final : public RewardedAd {
public:
    void loadAd(const AdRequest&) override {}
    bool isLoaded() const override { return false; }
    void show() override {}
};

// Stands in when no backend has set an SDK (tests, headless runs): no network, no log, and it
// never reports itself ready. Main-thread actions still run at the next pump, as promised.
class QuietSdk final : public AdsSdk {
public:
    void setIOSAppPauseOnBackground(bool) override {}
    void setRequestConfiguration(const RequestConfiguration&) override {}
    void initialize(std::function<void(const InitializationStatus&)>) override {}
    void runOnMainThread(std::function<void()> action) override {
        if (!action) return;
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(action));
    }
    std::shared_ptr<BannerView> createBanner(const std::string&, AdSize, AdPosition) override {
        return std::make_shared<QuietBanner>();
    }
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override {
        return std::make_shared<QuietInterstitial>();
    }
    std::shared_ptr<RewardedAd> createRewarded(const std::string&) override {
        return std::make_shared<QuietRewarded>();
    }
    void pump() override {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard lock(mutex_);
            now.swap(queued_);
        }
        for (auto& a : now) runCallback("AdsSdk.runOnMainThread", a);
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> queued_;
};

// The permission service of every platform but iOS: a warning, and no answer.
class NonIOSTracking final : public TrackingPermission {
public:
    void requestAuthorization(std::function<void(int)>) override { Log::warn(kTrackingNotIOS); }
};

ServiceSlot<AdsSdk, QuietSdk>& sdkSlot() {
    // The SDK is pumped by every frame from the moment anything asks for it.
    static ServiceSlot<AdsSdk, QuietSdk>& slot = *[] {
        static ServiceSlot<AdsSdk, QuietSdk> s;
        addServiceFrameHook([] { sdk().pump(); });
        return &s;
    }();
    return slot;
}

ServiceSlot<TrackingPermission, NonIOSTracking>& trackingSlot() {
    static ServiceSlot<TrackingPermission, NonIOSTracking> slot;
    return slot;
}

}  // namespace

AdsSdk& sdk() {
    return sdkSlot().get();
}
void setSdk(std::shared_ptr<AdsSdk> next) {
    sdkSlot().set(std::move(next));
}
TrackingPermission& tracking() {
    return trackingSlot().get();
}
void setTracking(std::shared_ptr<TrackingPermission> next) {
    trackingSlot().set(std::move(next));
}

void runCallback(const char* where, const std::function<void()>& call) {
    if (!call) return;
    try {
        call();
    } catch (const std::exception& e) {
        Log::error(std::string("Error in ") + where + ": " + e.what());
    } catch (...) {
        Log::error(std::string("Error in ") + where + ": unknown error");
    }
}

}  // namespace engine::ads
