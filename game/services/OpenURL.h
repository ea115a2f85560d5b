#pragma once
// A button that opens the link held in its fields (the more-games board sets them on each
// cell). The scene's Button calls OnPointerClick when it is pressed.
#include <string>

#include "engine/scene/Fields.h"

namespace game {

class OpenURL : public engine::Behaviour<OpenURL> {
public:
    static constexpr const char* kTypeName = "OpenURL";

    // The link opened in this build; the other two are carried for the Apple and web builds.
    std::string URL_ANDROID;
    std::string URL_IOS;
    std::string URL_WEBGL;

    template <class V>
    static void fields(V& v) {
        v("URL_ANDROID", &OpenURL::URL_ANDROID);
        v("URL_IOS", &OpenURL::URL_IOS);
        v("URL_WEBGL", &OpenURL::URL_WEBGL);
    }

    template <class V>
    void operations(V& v) {
        v("OnPointerClick", &OpenURL::OnPointerClick);
    }

    // Opens URL_ANDROID.
    void OnPointerClick();
    // Opens the link and logs it; an empty link is handed on unchanged.
    static void OpenURL_static(std::string lURl);
    // The web build's way of opening links; nothing to do in this build.
    void OpenLinkJSPlugin(std::string url);
};

}  // namespace game
