/*
 * Turns a press into a request to the platform to open URL_ANDROID; the other two links play no
 * part.
 */
#include "game/services/OpenURL.h"

#include "engine/log.h"
#include "engine/services/Application.h"

namespace game {

void OpenURL::OnPointerClick() {
    OpenURL_static(URL_ANDROID);
}

void OpenURL::OpenURL_static(const std::string& lURl) {
    engine::Application::openURL(lURl);
    engine::Log::write("AbrirURL: " + lURl);
}

void OpenURL::OpenLinkJSPlugin(const std::string&) {}

}  // namespace game
