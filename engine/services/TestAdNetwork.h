#pragma once
// The desktop's advertising SDK: a local test network that never touches the network. It is
// ready a moment after initialisation (0.3 s of real time), every ad loads after a short delay
// (0.5 to 1 s) and always fills, and the window draws what it reports: a labelled banner strip
// and labelled full-screen ads that the player closes. Everything it delivers (the
// initialisation callback, main-thread actions, ad notifications) runs in pump(), which the
// frame loop calls on the main thread; the queries may be asked from any thread.
#include <functional>
#include <memory>
#include <string>

#include "engine/math.h"
#include "engine/render/Screen.h"
#include "engine/services/Ads.h"

namespace engine::ads {

namespace detail {
struct TestNetworkCore;
}

class TestAdNetwork final : public AdsSdk {
public:
    struct Timing {
        double initializationSeconds = 0.3;
        double loadMinSeconds = 0.5;
        double loadMaxSeconds = 1.0;
    };
    // Seconds on a steady clock (the default); tests give their own to step time.
    using Clock = std::function<double()>;

    TestAdNetwork();
    explicit TestAdNetwork(Timing timing, Clock clock = {});

    // ---- what the window draws ------------------------------------------------------------
    bool initialized() const;
    // A banner has loaded and has not been destroyed.
    bool bannerVisible() const;
    std::string bannerLabel() const { return "Test ad \u2014 banner"; }
    AdPosition bannerPosition() const;
    // The banner's place in screen pixels (origin bottom left): the full width, and the height
    // a phone's SDK picks for that screen (32, 50 or 90 density-independent pixels).
    Rect bannerRect(const ScreenState& screen) const;
    // A full-screen interstitial is up until the player closes it.
    bool interstitialShowing() const;
    std::string interstitialLabel() const { return "Test ad \u2014 interstitial"; }
    void closeInterstitial();
    // A rewarded ad is up; closing it after watching to the end grants the reward.
    bool rewardedShowing() const;
    std::string rewardedLabel() const { return "Test ad \u2014 rewarded"; }
    void closeRewarded(bool watchedToEnd = true);

    // ---- AdsSdk ---------------------------------------------------------------------------
    void setIOSAppPauseOnBackground(bool pause) override;
    void setRequestConfiguration(const RequestConfiguration& configuration) override;
    void initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    void runOnMainThread(std::function<void()> action) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;
    void pump() override;
    Rect bannerArea(const ScreenState& screen) const override;

private:
    std::shared_ptr<detail::TestNetworkCore> core_;
};

}  // namespace engine::ads
