#pragma once
// A menu button with a fixed purpose chosen in the scene: the more-games page, the rating page
// or the privacy policy; the other purposes only log in this build. The scene's Button calls
// OnPointerClick when it is pressed.
#include <span>
#include <string>

#include "engine/scene/Fields.h"

namespace game {

enum class StateOpenURL : int {
    URL_STOREANDROID = 0,
    URL_STOREIOS = 1,
    URL_MORE_GAMES = 2,
    URL_SHOW_RateUs = 3,
    URL_TWITER = 4,
    URL_FACEBOOK = 5,
    URL_GOOGLE = 6,
    URL_PrivacyPolicy = 7,
};

std::span<const char* const> enumNames(StateOpenURL);

class PressHandler : public engine::Behaviour<PressHandler> {
public:
    static constexpr const char* kTypeName = "PressHandler";

    // The studio's short link to its games on the Android store.
    static constexpr const char* kMoreGamesURL = "https://qvg.example/more-games-android";
    // This game's page in the Android store's own scheme, so the store app opens it directly.
    static constexpr const char* kRateUsURL = "market://details?id=com.quorvanegames.runestack";
    static constexpr const char* kPrivacyPolicyURL = "https://quorvane-games.example/privacy";

    StateOpenURL OpenURL = StateOpenURL::URL_STOREANDROID;

    template <class V>
    static void fields(V& v) {
        v("OpenURL", &PressHandler::OpenURL);
    }

    template <class V>
    void operations(V& v) {
        v("OnPointerClick", &PressHandler::OnPointerClick);
    }

    // Acts by the button's purpose.
    void OnPointerClick();
    // The web build's way of opening links; nothing to do in this build.
    void OpenLinkJSPlugin(std::string url);
};

}  // namespace game
