#pragma once
// Which links the desktop may hand to its opener: only the schemes the game's own links use.
#include <string>

namespace engine {

// https, http, mailto and the stores' own "market" and "itms-apps"; the scheme in any case. Anything else
// (javascript:, file:, smb:, a link without a scheme or with control characters) is refused.
bool linkAllowed(const std::string& url);

}  // namespace engine
