/*
 * Maps a button's configured purpose to a fixed address and opens it, logging the purpose by name
 * first. The names table serves both that log and enumNames.
 */
#include "game/services/PressHandler.h"

#include <array>

#include "engine/log.h"
#include "engine/services/Application.h"

namespace game {

namespace {

// Indexed by the enum's value, so the order must follow StateOpenURL.
constexpr std::array<const char*, 8> kNames{"URL_STOREANDROID", "URL_STOREIOS", "URL_MORE_GAMES", "URL_SHOW_RateUs",
                                            "URL_TWITER",       "URL_FACEBOOK", "URL_GOOGLE",     "URL_PrivacyPolicy"};

// A value outside the table is written as its number: 9 gives "9", and -1 becomes a huge index,
// fails the test and gives "-1".
std::string nameOf(StateOpenURL s) {
    const auto i = static_cast<std::size_t>(s);
    return i < kNames.size() ? kNames[i] : std::to_string(static_cast<int>(s));
}

}  // namespace

std::span<const char* const> enumNames(StateOpenURL) {
    return kNames;
}

void PressHandler::OnPointerClick() {
    engine::Log::write("AbrirURL: " + nameOf(OpenURL));
    switch (OpenURL) {
        case StateOpenURL::URL_MORE_GAMES:
            engine::Log::write("MostrarMoreGames");
            engine::Application::openURL(kMoreGamesURL);
            break;
        case StateOpenURL::URL_SHOW_RateUs:
            engine::Log::write("MostrarRateUs");
            engine::Application::openURL(kRateUsURL);
            break;
        case StateOpenURL::URL_PrivacyPolicy:
            engine::Application::openURL(kPrivacyPolicyURL);
            break;
        // The store and social purposes end here, already logged above.
        default:
            break;
    }
}

void PressHandler::OpenLinkJSPlugin(const std::string&) {}

}  // namespace game
