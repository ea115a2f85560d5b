#include "engine/services/LinkSchemes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace engine {

bool linkAllowed(const std::string& url) {
    static constexpr std::array<std::string_view, 5> kSchemes{"https", "http", "mailto", "market", "itms-apps"};
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) return false;
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    // Taking unsigned char keeps bytes above 0x7f from reaching tolower as negative values, which
    // is undefined behaviour.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    if (std::find(kSchemes.begin(), kSchemes.end(), scheme) == kSchemes.end()) return false;
    // Something must follow the scheme: "https:" alone opens nothing.
    return url.size() > colon + 1;
}

}  // namespace engine
