/*
 * Draws a test ad network's banner and full-screen ads into a draw list and decides which SDL
 * events belong to them instead of the game. Both halves ask the network afresh what is showing,
 * so they do nothing while another ads SDK is current. They share the geometry of bannerBox and
 * closeButton, which keeps the picture and the places that react to a press in step. Presses taken
 * by the ads are remembered until their release, because an ad can close between the two. Drawing
 * goes through out_, which is set only while record runs.
 */
#include "platform/sdl/SdlAds.h"

#include <algorithm>
#include <cmath>

#include "engine/services/TestAdNetwork.h"

namespace sdl {

namespace {

constexpr SDL_Color kStripe{30, 30, 36, 255};
constexpr SDL_Color kBadge{255, 212, 0, 255};
constexpr SDL_Color kBadgeText{20, 20, 20, 255};
constexpr SDL_Color kLabel{255, 255, 255, 255};
constexpr SDL_Color kHint{170, 170, 185, 255};
// Fully opaque, so a full-screen ad hides the game, the banner and an interstitial beneath a
// rewarded ad.
constexpr SDL_Color kCurtain{16, 16, 24, 255};
constexpr SDL_Color kPanel{34, 34, 50, 255};
constexpr SDL_Color kButton{70, 70, 86, 255};

constexpr const char* kBadgeWord = "TEST AD";
constexpr const char* kClose = "\u00d7";

// An event's point in drawable pixels from the top left.
SDL_FPoint mousePoint(int x, int y, const Geometry& g) {
    // Mouse events come in window units, which differ from pixels on a high-density display: in a
    // window 400 wide with a drawable of 800, x = 100 becomes 200. A window of no size keeps the
    // scale at 1 and avoids dividing by zero.
    const float sx = g.windowWidth > 0 ? static_cast<float>(g.drawableWidth) / g.windowWidth : 1.0f;
    const float sy = g.windowHeight > 0 ? static_cast<float>(g.drawableHeight) / g.windowHeight : 1.0f;
    return {x * sx, y * sy};
}
SDL_FPoint fingerPoint(const SDL_TouchFingerEvent& f, const Geometry& g) {
    // SDL gives finger positions as fractions of the window, so the drawable size alone scales
    // them.
    return {f.x * g.drawableWidth, f.y * g.drawableHeight};
}

bool inside(const SDL_Rect& r, SDL_FPoint p) {
    // The right and bottom edges are outside: a box at x = 10 with width 5 holds 10 up to, but not
    // including, 15.
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

// The banner in drawable pixels from the top left (the network places it bottom-left based).
SDL_Rect bannerBox(const engine::ads::TestAdNetwork& net, const engine::ScreenState& screen) {
    const engine::Rect r = net.bannerRect(screen);
    // Flips the vertical axis: in a screen 1920 high, a banner whose upper edge is at 150 from the
    // bottom gets top = 1770.
    const int top = static_cast<int>(std::lround(screen.height - r.yMax()));
    return {static_cast<int>(std::lround(r.x)), top, static_cast<int>(std::lround(r.width)),
            static_cast<int>(std::lround(r.height))};
}

std::uint32_t buttonBit(Uint8 b) {
    // The left button, number 1, gives the mask 2. Shifting a 32-bit value by 32 or more is
    // undefined, so higher numbers give no bit.
    return b < 32 ? 1u << b : 0u;
}

}  // namespace

TestAdLayer::TestAdLayer(SDL_Renderer*, TextRenderer& text) : text_(text) {}

engine::ads::TestAdNetwork* TestAdLayer::network() {
    // The cast yields null for another SDK, so callers check the result before using it.
    return dynamic_cast<engine::ads::TestAdNetwork*>(&engine::ads::sdk());
}

bool TestAdLayer::overlayShowing() {
    const auto* net = network();
    return net && (net->interstitialShowing() || net->rewardedShowing());
}

SDL_Rect TestAdLayer::closeButton(int width, int height) {
    // Sized from the shorter side, so turning the window keeps the button's size. At 1080 x 1920
    // the size is 108 and the margin 32, which puts the button at x = 940, y = 32.
    const int unit = std::max(1, std::min(width, height));
    // At least a finger's width, as the SDKs make theirs.
    const int size = std::max(32, static_cast<int>(std::lround(unit * 0.1)));
    const int margin = std::max(4, static_cast<int>(std::lround(unit * 0.03)));
    return {width - margin - size, margin, size, size};
}

void TestAdLayer::close() {
    auto* net = network();
    if (!net) return;
    // The rewarded ad is drawn on top, so it is the one closed first.
    if (net->rewardedShowing())
        net->closeRewarded();
    else
        net->closeInterstitial();
}

bool TestAdLayer::takes(const SDL_Event& e, const Geometry& g, const engine::ScreenState& screen) {
    const auto* net = network();
    // Read once, before anything closes: the event that closes the ad still counts as the ad's and
    // does not slip through to the game.
    const bool overlay = overlayShowing();
    auto onBanner = [&](SDL_FPoint p) {
        if (!net || !net->bannerVisible()) return false;
        // The banner is placed in the game's screen; the event's point is in the drawable.
        const float fx = screen.width > 0 ? static_cast<float>(g.drawableWidth) / screen.width : 1.0f;
        const float fy = screen.height > 0 ? static_cast<float>(g.drawableHeight) / screen.height : 1.0f;
        // The inverse of the scaling in record: with a drawable twice the screen's width, a press
        // at x = 500 is tested at 250.
        return inside(bannerBox(*net, screen), {p.x / fx, p.y / fy});
    };
    const SDL_Rect button = closeButton(g.drawableWidth, g.drawableHeight);
    switch (e.type) {
        case SDL_KEYDOWN:
            if (!overlay) return false;
            keys_.insert(e.key.keysym.sym);
            // Auto-repeat is ignored, so holding Escape closes one ad and not a second one under
            // it.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK)) close();
            return true;
        case SDL_KEYUP:
            // The erase stands first so that it runs even while an ad is up; otherwise the key
            // would stay in the set and a later release meant for the game would be swallowed.
            return keys_.erase(e.key.keysym.sym) > 0 || overlay;
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
            // Without a full-screen ad these go to the game, even over the banner.
            return overlay;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return overlay;  // the finger events decide
            const SDL_FPoint p = mousePoint(e.button.x, e.button.y, g);
            if (!overlay && !onBanner(p)) return false;
            buttons_ |= buttonBit(e.button.button);
            // Assigned on every left press during an overlay, so a press elsewhere disarms the
            // button.
            if (overlay && e.button.button == SDL_BUTTON_LEFT) closeArmed_ = inside(button, p);
            return true;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return overlay;
            // Must be read before the bit is cleared on the next line.
            const bool ours = (buttons_ & buttonBit(e.button.button)) != 0;
            buttons_ &= ~buttonBit(e.button.button);
            if (e.button.button == SDL_BUTTON_LEFT) {
                // A click: down and up on the button.
                if (overlay && closeArmed_ && inside(button, mousePoint(e.button.x, e.button.y, g))) close();
                closeArmed_ = false;
            }
            return ours || overlay;
        }
        case SDL_FINGERDOWN: {
            // The device is part of the key, which keeps equal finger numbers on two touch devices
            // apart.
            const Finger f{e.tfinger.touchId, e.tfinger.fingerId};
            const SDL_FPoint p = fingerPoint(e.tfinger, g);
            if (!overlay && !onBanner(p)) return false;
            fingers_.insert(f);
            // One finger at a time can close the ad: a second one landing on the button replaces
            // the first.
            if (overlay && inside(button, p)) closeFinger_ = f;
            return true;
        }
        case SDL_FINGERMOTION:
            // A finger that went down on the banner stays the ads' after sliding off it.
            return overlay || fingers_.count({e.tfinger.touchId, e.tfinger.fingerId}) > 0;
        case SDL_FINGERUP: {
            const Finger f{e.tfinger.touchId, e.tfinger.fingerId};
            const bool ours = fingers_.erase(f) > 0;
            // An empty optional equals no finger, so this needs no separate check. Lifting outside
            // the button cancels the close.
            if (closeFinger_ == f) {
                if (overlay && inside(button, fingerPoint(e.tfinger, g))) close();
                closeFinger_.reset();
            }
            return ours || overlay;
        }
        default:
            return false;
    }
}

void TestAdLayer::fill(const SDL_FRect& r, SDL_Color c) {
    out_->fill(r, c);
}

std::optional<SDL_FPoint> TestAdLayer::measure(const char* text, int pixelSize, bool bold) {
    // Asks for the text exactly as label does, so the size used for centring is the size drawn.
    const auto t = text_.get(text, pixelSize, bold, HAlign::Left);
    if (!t) return std::nullopt;
    return SDL_FPoint{static_cast<float>(t->width), static_cast<float>(t->height)};
}

std::optional<SDL_FPoint> TestAdLayer::label(const char* text, int pixelSize, bool bold, SDL_Color color, float x,
                                             float y) {
    const auto t = text_.get(text, pixelSize, bold, HAlign::Left);
    if (!t) return std::nullopt;
    // Whole-pixel position and the text's own size: the glyphs are copied one to one and stay
    // sharp.
    const SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(t->width), static_cast<float>(t->height)};
    out_->copy(t, t->texture.get(), nullptr, dst, 0.0, SDL_FLIP_NONE, color, SDL_BLENDMODE_BLEND);
    return SDL_FPoint{dst.w, dst.h};
}

void TestAdLayer::record(const engine::ScreenState& screen, int width, int height, DrawList& out) {
    auto* net = network();
    if (!net || width <= 0 || height <= 0) return;
    out_ = &out;
    if (net->bannerVisible() && screen.width > 0 && screen.height > 0) {
        const SDL_Rect b = bannerBox(*net, screen);
        const float fx = static_cast<float>(width) / screen.width, fy = static_cast<float>(height) / screen.height;
        drawBanner({b.x * fx, b.y * fy, b.w * fx, b.h * fy});
    }
    if (net->interstitialShowing()) drawOverlay(width, height, false);
    // Recorded last so that it lies on top, matching the order in which close() takes the ads
    // down.
    if (net->rewardedShowing()) drawOverlay(width, height, true);
    out_ = nullptr;
}

void TestAdLayer::drawBanner(const SDL_FRect& r) {
    // Written as negated comparisons so that a NaN size is refused along with anything under a
    // pixel.
    if (!(r.w >= 1) || !(r.h >= 1)) return;
    fill(r, kStripe);
    fill({r.x, r.y, r.w, std::max(1.0f, std::round(r.h * 0.05f))}, kBadge);  // a yellow edge toward the game
    const float pad = std::round(r.h * 0.2f);
    const int size = std::max(6, static_cast<int>(std::lround(r.h * 0.36f)));
    const auto word = measure(kBadgeWord, size, true);
    if (!word) return;
    // For a banner 100 high, pad is 20 and the badge 60 high, 20 below the top; it is 24 wider
    // than its word, leaving 12 on either side.
    const float badgeH = std::round(r.h * 0.6f), badgeW = std::round(word->x + pad * 1.2f);
    const float badgeY = std::round(r.y + (r.h - badgeH) * 0.5f);
    fill({r.x + pad, badgeY, badgeW, badgeH}, kBadge);
    label(kBadgeWord, size, true, kBadgeText, r.x + pad + (badgeW - word->x) * 0.5f,
          badgeY + (badgeH - word->y) * 0.5f);
    // Held in a local string so that the pointer from c_str() stays valid for both calls below.
    // The network is not null here, since record has checked it.
    const std::string text = network()->bannerLabel();
    if (const auto m = measure(text.c_str(), size, false))
        label(text.c_str(), size, false, kLabel, r.x + pad * 2 + badgeW, r.y + (r.h - m->y) * 0.5f);
}

void TestAdLayer::drawOverlay(int width, int height, bool rewarded) {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float unit = static_cast<float>(std::min(width, height));
    fill({0, 0, w, h}, kCurtain);
    const float inset = std::round(unit * 0.06f);
    fill({inset, h * 0.3f, w - 2 * inset, h * 0.4f}, kPanel);

    // The badge in the top left corner, the close button in the top right.
    const SDL_Rect button = closeButton(width, height);
    const int badgeSize = std::max(8, static_cast<int>(std::lround(unit * 0.045f)));
    if (const auto word = measure(kBadgeWord, badgeSize, true)) {
        const float pad = std::round(badgeSize * 0.5f);
        // The x here works out to closeButton's margin, so the badge mirrors the button: 1080 -
        // 940 - 108 = 32.
        const SDL_FRect badge{static_cast<float>(w - button.x - button.w), static_cast<float>(button.y),
                              std::round(word->x + 2 * pad), static_cast<float>(button.h)};
        fill(badge, kBadge);
        label(kBadgeWord, badgeSize, true, kBadgeText, badge.x + pad, badge.y + (badge.h - word->y) * 0.5f);
    }
    fill({static_cast<float>(button.x), static_cast<float>(button.y), static_cast<float>(button.w),
          static_cast<float>(button.h)},
         kButton);
    const int crossSize = std::max(8, static_cast<int>(std::lround(button.h * 0.9f)));
    if (const auto m = measure(kClose, crossSize, false))
        label(kClose, crossSize, false, kLabel, button.x + (button.w - m->x) * 0.5f,
              button.y + (button.h - m->y) * 0.5f);

    auto* net = network();
    const std::string title = rewarded ? net->rewardedLabel() : net->interstitialLabel();
    const char* hint = rewarded ? "Close (\u00d7 or Esc) to collect the reward" : "Close with \u00d7 or Esc";
    const int titleSize = std::max(8, static_cast<int>(std::lround(unit * 0.065f)));
    const int hintSize = std::max(8, static_cast<int>(std::lround(unit * 0.035f)));
    const auto t = measure(title.c_str(), titleSize, true);
    const auto s = measure(hint, hintSize, false);
    const float gap = std::round(unit * 0.03f);
    // Title, gap and hint are centred as one block. With h = 1920, a title 70 high, a gap of 32
    // and a hint 38 high, total is 140, the title starts at 890 and the hint at 992. A text that
    // could not be made counts as zero height.
    const float total = (t ? t->y : 0) + gap + (s ? s->y : 0);
    float y = std::round((h - total) * 0.5f);
    if (t) label(title.c_str(), titleSize, true, kLabel, (w - t->x) * 0.5f, y);
    y += (t ? t->y : 0) + gap;
    if (s) label(hint, hintSize, false, kHint, (w - s->x) * 0.5f, y);
}

}  // namespace sdl
