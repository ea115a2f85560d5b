/*
 * Sets up the ads SDK and from then on reacts to its callbacks. After start, inicializarAds
 * configures and initialises the SDK; its completion leads to the first banner, and each safe-area
 * change replaces that banner. Games are counted by showInterstitialGame, which requests an
 * interstitial and leaves a routine polling until it can be shown. Banner and interstitial unit
 * ids come from the current record of ManagerTextosGames at each request, so that record must be
 * set beforehand. The SDK callbacks hold a weak copy of vida_, which they test before touching the
 * component.
 */
#include "game/services/GoogleAdMobController_Quorvane.h"

#include <string>

#include "engine/Error.h"
#include "engine/log.h"
#include "game/services/ManagerTextosGames.h"

namespace game {

namespace {

// Devices that always get test ads: any emulator, and the studio's three test phones.
const std::vector<std::string>& testDeviceIds() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::vector<std::string> ids{engine::ads::kSimulator, "7C3F19A2D84E5B60F1A9C2E37D4B8A15",
                                              "E0B6A4913C5D7F28B9E1A06D3C4F5B72", "4A9D2E7C1B3F6058D9A2C4E7B1F3D806"};
    return ids;
}

// Seven waits of 0.2 s give an interstitial about 1.4 s to load before it is shown regardless.
constexpr int kIntentosInterstitial = 7;
constexpr double kEsperaInterstitial = 0.2;

}  // namespace

GoogleAdMobController_Quorvane::~GoogleAdMobController_Quorvane() {
    // The event and `main` are static and outlive this component (and its world).
    if (ResolucionAjuste::m_EventRotate)
        for (int id : rotateListeners_) ResolucionAjuste::m_EventRotate->RemoveListener(id);
    // Only the component that main refers to clears it; if a later one has started, main already
    // belongs to that one and must stay.
    if (!handle().empty() && main.handle() == handle()) main.reset();
}

void GoogleAdMobController_Quorvane::start() {
    main = this;
    inicializarAds();
}

// With isPublicidadActiva off, nothing is configured and no listener is added, so no banner
// appears by itself. Besides start, the answer to the tracking request also leads here.
void GoogleAdMobController_Quorvane::inicializarAds() {
    if (!isPublicidadActiva) return;
    engine::ads::AdsSdk& sdk = engine::ads::sdk();
    sdk.setIOSAppPauseOnBackground(true);

    // Set before initialize, so the test devices and the child-directed tag are in place when the
    // first banner is requested.
    engine::ads::RequestConfiguration config;
    config.testDeviceIds = testDeviceIds();
    engine::Log::write("ANDROID");
    config.tagForChildDirectedTreatment = true;
    sdk.setRequestConfiguration(config);

    // The SDK may report completion on its own thread: only the hand-over to its main-thread
    // executor happens there; the banner is requested on the main thread.
    std::weak_ptr<int> vida = vida_;
    engine::ads::AdsSdk* executor = &sdk;
    sdk.initialize([this, vida, executor](const engine::ads::InitializationStatus& status) {
        executor->runOnMainThread([this, vida, status] {
            // Tested here rather than on the SDK's thread: the component could go away between the
            // hand-over and this call, leaving `this` dangling.
            if (!vida.expired()) HandleInitCompleteAction(status);
        });
    });

    engine::Log::write("AddListener(RotateScreen)");
    // A ResolucionAjuste must have created the event before this point; with ads switched off the
    // check is never reached.
    if (!ResolucionAjuste::m_EventRotate)
        throw engine::ConfigError(
            "GoogleAdMobController_Quorvane: no ResolucionAjuste has been created, so there "
            "is no safe-area event to follow");
    // This listener captures `this` without vida, so it relies on the destructor removing it by
    // the id stored here.
    rotateListeners_.push_back(ResolucionAjuste::m_EventRotate->AddListener([this] { RotateScreen(); }));
}

// The status is not examined: the banner is requested whatever it reports.
void GoogleAdMobController_Quorvane::HandleInitCompleteAction(engine::ads::InitializationStatus) {
    RequestBannerAd();
    engine::Log::write("MUESTRA BANNER");
}

engine::ads::AdRequest GoogleAdMobController_Quorvane::CreateAdRequest() {
    return engine::ads::AdRequest{};
}

void GoogleAdMobController_Quorvane::RotateScreen() {
    engine::Log::write("RotateScreen");
    RequestBannerAd();
}

// Replaces the banner instead of changing it. The unit id is read first, so a current game outside
// the catalogue throws before the old banner is touched.
void GoogleAdMobController_Quorvane::RequestBannerAd() {
    const std::string adUnitId = ManagerTextosGames::registroActual().ANDROID_adUnitIdBanner;
    if (bannerView) bannerView->destroy();
    bannerView =
        engine::ads::sdk().createBanner(adUnitId, engine::ads::AdSize::fullWidth(), engine::ads::AdPosition::Bottom);
    engine::Log::write("BANNER Bottom");
    if (!bannerView) throw engine::ConfigError("GoogleAdMobController_Quorvane: the ads SDK made no banner");

    // The handlers are attached before loadAd, so a quick answer finds them in place. The weak
    // copy is needed because the view is shared and may outlive this component.
    std::weak_ptr<int> vida = vida_;
    bannerView->onAdLoaded = [this, vida] {
        if (!vida.expired()) OnAdLoadedEvent.Invoke();
    };
    bannerView->onAdFailedToLoad = [this, vida](const engine::ads::AdError&) {
        if (!vida.expired()) OnAdFailedToLoadEvent.Invoke();
    };
    bannerView->onAdOpening = [this, vida] {
        if (!vida.expired()) OnAdOpeningEvent.Invoke();
    };
    bannerView->onAdClosed = [this, vida] {
        if (!vida.expired()) OnAdClosedEvent.Invoke();
    };
    bannerView->loadAd(CreateAdRequest());
}

// The reset makes a repeated call do nothing, and leaves RequestBannerAd no old view to destroy.
void GoogleAdMobController_Quorvane::DestroyBannerAd() {
    if (bannerView) bannerView->destroy();
    bannerView.reset();
}

// Leaves the new ad in interstitialAd, where showInterstitial looks for it; loading goes on after
// this returns.
void GoogleAdMobController_Quorvane::RequestAndLoadInterstitialAd() {
    const std::string adUnitId = ManagerTextosGames::registroActual().ANDROID_adUnitIdInterstitial;
    if (interstitialAd) interstitialAd->destroy();
    interstitialAd = engine::ads::sdk().createInterstitial(adUnitId);
    if (!interstitialAd) throw engine::ConfigError("GoogleAdMobController_Quorvane: the ads SDK made no interstitial");

    std::weak_ptr<int> vida = vida_;
    interstitialAd->onAdLoaded = [this, vida] {
        if (!vida.expired()) HandleInterstitialLoaded();
    };
    interstitialAd->onAdFailedToLoad = [this, vida](const engine::ads::AdError& e) {
        if (!vida.expired()) HandleInterstitialFailedToLoad(e);
    };
    interstitialAd->loadAd(CreateAdRequest());
}

void GoogleAdMobController_Quorvane::ShowInterstitialAd() {
    // A show still waiting for its ad gives way: both would show the same interstitial.
    stopRoutine("showInterstitial");
    // Returns without waiting for the ad. The routine's name is what lets the next call stop it.
    startRoutine("showInterstitial", showInterstitial());
}

// A showInterstitial still waiting finds the pointer null at its next attempt and ends without
// showing anything.
void GoogleAdMobController_Quorvane::DestroyInterstitialAd() {
    if (interstitialAd) interstitialAd->destroy();
    interstitialAd.reset();
}

// Only logs: showInterstitial learns of the load by polling isLoaded, not from this event.
void GoogleAdMobController_Quorvane::HandleInterstitialLoaded() {
    engine::Log::write("HandleInterstitialLoaded event received");
}

void GoogleAdMobController_Quorvane::HandleInterstitialFailedToLoad(const engine::ads::AdError& error) {
    engine::Log::write("HandleInterstitialFailedToLoad event received with message: " + error.toString());
}

// With veces = 3, calls 1 and 2 only count, call 3 requests an ad, and call 4 requests a fresh
// one, starts the show and sets the count back to 0. The request has to precede the show, which
// works on whatever interstitialAd holds.
void GoogleAdMobController_Quorvane::showInterstitialGame(int veces) {
    if (!isPublicidadActiva) return;
    ++countInterstitial;
    engine::Log::write("countInterstitial: " + std::to_string(countInterstitial));
    if (countInterstitial > veces - 1) {
        engine::Log::write("RequestInterstitial" + std::to_string(countInterstitial));
        RequestAndLoadInterstitialAd();
    }
    if (countInterstitial > veces) {
        engine::Log::write("ShowInterstitial" + std::to_string(countInterstitial));
        ShowInterstitialAd();
        countInterstitial = 0;
    }
}

engine::Routine GoogleAdMobController_Quorvane::showInterstitial() {
    for (int intento = 0;; ++intento) {
        // Read afresh at every attempt: a newer request may have replaced the ad meanwhile.
        {
            // The local copy keeps the ad alive during show() even if the member is replaced. The
            // inner block releases it before the wait, so a replaced ad is not held meanwhile.
            const std::shared_ptr<engine::ads::InterstitialAd> ad = interstitialAd;
            if (!ad) co_return;
            // Attempts run from 0 to 7; at 7 the ad is shown whether or not it reports itself
            // loaded.
            if (ad->isLoaded() || intento >= kIntentosInterstitial) {
                ad->show();
                co_return;
            }
        }
        engine::Log::write("buscando interstitialAd " + std::to_string(intento));
        co_await engine::Seconds(kEsperaInterstitial);
    }
}

// Four of these events are shared with the banner, so their listeners cannot tell which ad raised
// them; only the failure to show and the earned reward belong to the rewarded ad alone.
void GoogleAdMobController_Quorvane::RequestAndLoadRewardedAd() {
    rewardedAd = engine::ads::sdk().createRewarded(kRewardedAdUnitId);
    if (!rewardedAd) throw engine::ConfigError("GoogleAdMobController_Quorvane: the ads SDK made no rewarded ad");

    std::weak_ptr<int> vida = vida_;
    rewardedAd->onAdLoaded = [this, vida] {
        if (!vida.expired()) OnAdLoadedEvent.Invoke();
    };
    rewardedAd->onAdFailedToLoad = [this, vida](const engine::ads::AdError&) {
        if (!vida.expired()) OnAdFailedToLoadEvent.Invoke();
    };
    rewardedAd->onAdOpening = [this, vida] {
        if (!vida.expired()) OnAdOpeningEvent.Invoke();
    };
    rewardedAd->onAdFailedToShow = [this, vida](const engine::ads::AdError&) {
        if (!vida.expired()) OnAdFailedToShowEvent.Invoke();
    };
    rewardedAd->onAdClosed = [this, vida] {
        if (!vida.expired()) OnAdClosedEvent.Invoke();
    };
    // Listeners learn that a reward was earned, but its contents are not passed on.
    rewardedAd->onUserEarnedReward = [this, vida](const engine::ads::Reward&) {
        if (!vida.expired()) OnUserEarnedRewardEvent.Invoke();
    };
    rewardedAd->loadAd(CreateAdRequest());
}

// Does nothing until RequestAndLoadRewardedAd has created an ad.
void GoogleAdMobController_Quorvane::ShowRewardedAd() {
    if (rewardedAd) rewardedAd->show();
}

void GoogleAdMobController_Quorvane::RequestAuthorizationTracking() {
    std::weak_ptr<int> vida = vida_;
    engine::ads::tracking().requestAuthorization([this, vida](int status) {
        if (!vida.expired()) AuthorizationTrackingReceived(status);
    });
}

// The status is only logged; inicializarAds runs for any answer.
void GoogleAdMobController_Quorvane::AuthorizationTrackingReceived(int status) {
    engine::Log::write("Tracking status received: " + std::to_string(status));
    inicializarAds();
}

}  // namespace game
