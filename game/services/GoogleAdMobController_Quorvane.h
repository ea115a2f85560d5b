#pragma once
// Drives the advertising SDK: configures and initialises it on the first frame, keeps a banner
// at the bottom of the screen (rebuilt whenever the safe area changes), shows an interstitial
// at a cadence counted in games and offers a rewarded ad. The SDK's notifications for the
// banner and the rewarded ad are passed on as the six public events.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Fields.h"
#include "engine/services/Ads.h"
#include "engine/time/Routine.h"
#include "game/ui/ResolucionAjuste.h"

namespace game {

class GoogleAdMobController_Quorvane : public engine::Behaviour<GoogleAdMobController_Quorvane> {
public:
    static constexpr const char* kTypeName = "GoogleAdMobController_Quorvane";

    // The ad network's published sample rewarded unit: this game serves no real rewarded ads.
    static constexpr const char* kRewardedAdUnitId = "ca-app-pub-3940256099942544/5224354917";

    static inline engine::Ref<GoogleAdMobController_Quorvane> main;
    bool isPublicidadActiva = true;
    std::shared_ptr<engine::ads::BannerView> bannerView;
    std::shared_ptr<engine::ads::InterstitialAd> interstitialAd;
    std::shared_ptr<engine::ads::RewardedAd> rewardedAd;
    Evento OnAdLoadedEvent;
    Evento OnAdFailedToLoadEvent;
    Evento OnAdOpeningEvent;
    Evento OnAdFailedToShowEvent;
    Evento OnUserEarnedRewardEvent;
    Evento OnAdClosedEvent;
    int countInterstitial = 0;

    template <class V>
    static void fields(V& v) {
        v("isPublicidadActiva", &GoogleAdMobController_Quorvane::isPublicidadActiva);
        v("countInterstitial", &GoogleAdMobController_Quorvane::countInterstitial);
        // A clone keeps the listeners code added, never the ad objects or subscriptions.
        v.cloned("OnAdLoadedEvent", &GoogleAdMobController_Quorvane::OnAdLoadedEvent);
        v.cloned("OnAdFailedToLoadEvent", &GoogleAdMobController_Quorvane::OnAdFailedToLoadEvent);
        v.cloned("OnAdOpeningEvent", &GoogleAdMobController_Quorvane::OnAdOpeningEvent);
        v.cloned("OnAdFailedToShowEvent", &GoogleAdMobController_Quorvane::OnAdFailedToShowEvent);
        v.cloned("OnUserEarnedRewardEvent", &GoogleAdMobController_Quorvane::OnUserEarnedRewardEvent);
        v.cloned("OnAdClosedEvent", &GoogleAdMobController_Quorvane::OnAdClosedEvent);
    }

    template <class V>
    void operations(V& v) {
        v("showInterstitialGame", &GoogleAdMobController_Quorvane::showInterstitialGame);
        v("RequestBannerAd", &GoogleAdMobController_Quorvane::RequestBannerAd);
        v("DestroyBannerAd", &GoogleAdMobController_Quorvane::DestroyBannerAd);
        v("RequestAndLoadInterstitialAd", &GoogleAdMobController_Quorvane::RequestAndLoadInterstitialAd);
        v("ShowInterstitialAd", &GoogleAdMobController_Quorvane::ShowInterstitialAd);
        v("DestroyInterstitialAd", &GoogleAdMobController_Quorvane::DestroyInterstitialAd);
        v("RequestAndLoadRewardedAd", &GoogleAdMobController_Quorvane::RequestAndLoadRewardedAd);
        v("ShowRewardedAd", &GoogleAdMobController_Quorvane::ShowRewardedAd);
        v("RequestAuthorizationTracking", &GoogleAdMobController_Quorvane::RequestAuthorizationTracking);
    }

    GoogleAdMobController_Quorvane() = default;
    ~GoogleAdMobController_Quorvane() override;

    void start() override;

    // Counts one game; every (veces + 1)-th call requests and shows an interstitial.
    void showInterstitialGame(int veces);
    void RequestBannerAd();
    void DestroyBannerAd();
    void RequestAndLoadInterstitialAd();
    void ShowInterstitialAd();
    void DestroyInterstitialAd();
    void HandleInterstitialLoaded();
    void HandleInterstitialFailedToLoad(const engine::ads::AdError& error);
    void RequestAndLoadRewardedAd();
    void ShowRewardedAd();
    void RequestAuthorizationTracking();

    void RotateScreen();
    void inicializarAds();
    // Runs on the main thread: the SDK's completion callback hands it over through the executor.
    void HandleInitCompleteAction(engine::ads::InitializationStatus status);
    static engine::ads::AdRequest CreateAdRequest();
    void AuthorizationTrackingReceived(int status);
    engine::Routine showInterstitial();

private:
    // Lives as long as this component: callbacks that outlive it find it expired and do nothing.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
    std::vector<int> rotateListeners_;
};

}  // namespace game
