#pragma once
// How the desktop opens the game's links: a store app's own scheme, which no desktop handles,
// becomes the store's web page; and before a link is handed on, the desktop's opener must be
// there to take it.
#include <string>

namespace sdl {

// "market://details?id=X" -> "https://play.google.com/store/apps/details?id=X" (likewise the
// store's search and developer pages), "itms-apps://..." -> "https://..."; other links as given.
std::string desktopFormOfLink(const std::string& url);

// The program that hands links to the desktop's browser (xdg-open on Linux, which SDL runs) can
// be found on PATH. Where SDL asks the system itself, true.
bool desktopLinkHandlerExists();

}  // namespace sdl
