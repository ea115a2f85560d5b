#include "platform/sdl/DesktopLinks.h"

#include <unistd.h>

#include <array>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace sdl {

std::string desktopFormOfLink(const std::string& url) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kStore{{
        {"market://details?", "https://play.google.com/store/apps/details?"},
        {"market://search?", "https://play.google.com/store/search?"},
        {"market://dev?", "https://play.google.com/store/apps/dev?"},
        {"market://apps/collection/", "https://play.google.com/store/apps/collection/"},
        {"itms-apps://", "https://"},
    }};
    for (const auto& [app, web] : kStore)
        if (url.size() >= app.size() && std::string_view(url).substr(0, app.size()) == app)
            return std::string(web) + url.substr(app.size());
    return url;
}

bool desktopLinkHandlerExists() {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

}  // namespace sdl
