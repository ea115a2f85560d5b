#pragma once
// How the desktop opens the game's links: a store app's own scheme, which no desktop handles,
// becomes the store's web page; and before a link is handed on, the desktop's opener must be
// there to take it.
#include <chrono>
#include <string>

namespace sdl {

// "market://details?id=X" -> "https://play.google.com/store/apps/details?id=X" (likewise the
// store's search and developer pages), "itms-apps://..." -> "https://..."; other links as given.
std::string desktopFormOfLink(const std::string& url);

// The program that hands links to the desktop's browser (xdg-open on Linux) can be found on
// PATH. Where SDL asks the system itself, true.
bool desktopLinkHandlerExists();

enum class LinkOpened { Opened, NoHandler, Failed };

// Hands a link to the desktop's handler: on Linux xdg-open, started directly (never through a
// shell) with the link as its one argument, and waited for a moment, so that an opener that
// fails at once (no browser, nothing for the scheme) is reported rather than taken for success;
// one still busy after that is taken as opening the link. Elsewhere SDL's facility. `why` says
// what went wrong. `wait` is that moment: long enough for a failing opener on a busy machine,
// short enough that the game does not stall visibly while a browser starts.
LinkOpened openOnDesktop(const std::string& url, std::string* why,
                         std::chrono::milliseconds wait = std::chrono::milliseconds(400));

}  // namespace sdl
