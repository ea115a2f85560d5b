#pragma once
// The desktop test network's ads as the window shows them. On a phone the ads SDK draws its own
// views over the game, outside the game's picture, and takes the touches that land on them; the
// window does the same: the ads are drawn over the presented frame (a screenshot the game takes
// does not contain them), a press on the banner is the banner's, and while a full-screen ad is
// up the game gets no pointer or key input at all.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "engine/render/Screen.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlText.h"

namespace engine::ads {
class TestAdNetwork;
}

namespace sdl {

class TestAdLayer {
public:
    TestAdLayer(SDL_Renderer* renderer, TextRenderer& text);

    // The current ads SDK when it is the desktop test network, else nullptr.
    static engine::ads::TestAdNetwork* network();
    // An interstitial or rewarded ad covers the screen.
    static bool overlayShowing();
    // The full-screen ad's close button, in pixels from the top left of a width x height window.
    static SDL_Rect closeButton(int width, int height);

    // Records into `out` what the network shows over a width x height window; `screen` is the
    // game's screen, in which the banner is placed.
    void record(const engine::ScreenState& screen, int width, int height, DrawList& out);

    // True when the event belongs to the ads and must not reach the game. A click on the close
    // button, Escape or the back key closes the full-screen ad.
    bool takes(const SDL_Event& e, const Geometry& g, const engine::ScreenState& screen);

private:
    using Finger = std::pair<std::int64_t, std::int64_t>;

    void drawBanner(const SDL_FRect& r);
    void drawOverlay(int width, int height, bool rewarded);
    // Draws one line of text with its top left at (x, y); returns its size, or nothing.
    std::optional<SDL_FPoint> label(const char* text, int pixelSize, bool bold, SDL_Color color, float x, float y);
    std::optional<SDL_FPoint> measure(const char* text, int pixelSize, bool bold);
    void fill(const SDL_FRect& r, SDL_Color c);
    void close();

    TextRenderer& text_;
    DrawList* out_ = nullptr;  // the list being recorded
    // Presses the ads took: their releases (and a finger's moves) are the ads' too.
    std::set<SDL_Keycode> keys_;
    std::uint32_t buttons_ = 0;
    std::set<Finger> fingers_;
    bool closeArmed_ = false;  // the left button went down on the close button
    std::optional<Finger> closeFinger_;
};

}  // namespace sdl
