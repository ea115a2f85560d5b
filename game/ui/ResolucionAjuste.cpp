/*
 * Fits a panel's anchors to a screen area by polling. The start step classifies the screen size
 * once, and that result picks both the camera size and the area later used. Each update compares
 * the current area with lastSafeArea and, on a difference, rewrites the anchors before raising the
 * shared event, so listeners already see the new layout.
 */
#include "game/ui/ResolucionAjuste.h"

#include <array>
#include <cstdio>
#include <string>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace game {

namespace {

struct Tamano {
    int width;
    int height;
};

// Width comes first, so 1125 by 2436 matches while 2436 by 1125 does not.
constexpr std::array<Tamano, 6> kPantallasAltas{
    {{1125, 2436}, {1242, 2688}, {828, 1792}, {1080, 2340}, {1170, 2532}, {1284, 2778}}};

constexpr float kSizeAlta = 12.18f;
constexpr float kSizeNormal = 9.6f;

const char* orientationName(engine::ScreenOrientation o) {
    switch (o) {
        case engine::ScreenOrientation::Portrait:
            return "Portrait";
        case engine::ScreenOrientation::PortraitUpsideDown:
            return "PortraitUpsideDown";
        case engine::ScreenOrientation::LandscapeLeft:
            return "LandscapeLeft";
        case engine::ScreenOrientation::LandscapeRight:
            return "LandscapeRight";
    }
    // Reached only by a value outside the four enumerators.
    return "Unknown";
}

// Pixel values with one decimal, fractions with four: enough to read an anchor off the log.
std::string pixels(float x, float y) {
    char b[64];
    // snprintf cuts a longer text to fit the buffer and still terminates it.
    std::snprintf(b, sizeof b, "(%.1f, %.1f)", static_cast<double>(x), static_cast<double>(y));
    return b;
}
std::string fraction(engine::Vec2 v) {
    char b[64];
    std::snprintf(b, sizeof b, "(%.4f, %.4f)", static_cast<double>(v.x), static_cast<double>(v.y));
    return b;
}

}  // namespace

bool ResolucionAjuste::isTallScreen(int width, int height) {
    for (const Tamano& t : kPantallasAltas)
        if (t.width == width && t.height == height) return true;
    return false;
}

void ResolucionAjuste::awake() {
    // The event is static, so replacing an existing one would drop the listeners already added to
    // it.
    if (!m_EventRotate) m_EventRotate = std::make_unique<Evento>();
}

void ResolucionAjuste::start() {
    const engine::Rect safe = engine::Screen::safeArea();
    const int W = engine::Screen::width(), H = engine::Screen::height();
    engine::Log::write("Screen.safeArea.size: " + pixels(safe.width, safe.height) +
                       " Screen.width: " + std::to_string(W) + " Screen.height: " + std::to_string(H));

    deviceIsIphoneX = false;
    // Decided once from the size at start; a later resize or rotation does not change it.
    resolucionTest = isTallScreen(W, H);

    float size = kSizeNormal;
    if (resolucionTest || deviceIsIphoneX) {
        engine::Log::write("iPhone X,iPhoneXS,iPhoneXSMax,iPhoneXR, iPhone11, iPhone12");
        size = kSizeAlta;
    } else {
        engine::Log::write("NO iPhone X,iPhoneXS,iPhoneXSMax,iPhoneXR");
    }

    // The camera is sized when this flag is false. When it is true, the size is left alone and a
    // scene without a main camera is accepted.
    if (!isCameraSizeHandler) {
        engine::Log::write("isCameraSizeHandler");
        engine::Camera* cam = engine::require(engine::Camera::main(), "ResolucionAjuste: no main camera to size");
        cam->orthographicSize = size;
    }
}

void ResolucionAjuste::update() {
    // A screen without pixels (a window minimised to nothing) has no area to fit the panel to.
    if (engine::Screen::width() <= 0 || engine::Screen::height() <= 0) return;
    const engine::Rect r = GetSafeArea();
    // lastSafeArea defaults to an empty rectangle, so the first frame with pixels counts as a
    // change unless the scene stored a matching one. If applying throws, the event is not raised.
    if (r != lastSafeArea) {
        ApplySafeArea(r);
        if (m_EventRotate) m_EventRotate->Invoke();
    }
}

engine::Rect ResolucionAjuste::GetSafeArea() const {
    const int W = engine::Screen::width(), H = engine::Screen::height();
    engine::Rect r{0, 0, static_cast<float>(W), static_cast<float>(H)};
    // Other screens keep the full rectangle, which gives anchors from 0 to 1.
    if (deviceIsIphoneX || resolucionTest) r = engine::Screen::safeArea();
    // The debug rectangle wins over both choices above; its height is fixed, and only its width
    // follows the screen.
    if (debugEDITOR_iphoneX) return {0, 102, static_cast<float>(W), 2202};
    return r;
}

void ResolucionAjuste::ApplySafeArea(engine::Rect r) {
    engine::RectTransform* p = panel.get();
    engine::Canvas* c = canvas.get();
    // The canvas is required although only the panel is changed. With both missing, the message
    // names the panel.
    if (!p || !c) {
        // Remembered even so: the missing reference is reported once per change, not every frame.
        lastSafeArea = r;
        throw engine::ConfigError(std::string("ResolucionAjuste: no ") + (p ? "canvas" : "panel") + " on '" +
                                  gameObject().path() + "'");
    }
    const float W = static_cast<float>(engine::Screen::width()), H = static_cast<float>(engine::Screen::height());
    // Anchors are fractions of the screen, so both sizes must be nonzero, which update checks
    // before calling. On 1125 by 2436, an area at y 102 with height 2202 gives a minimum of (0,
    // 0.0419) and a maximum of (1, 0.9458).
    p->anchorMin = {r.x / W, r.y / H};
    p->anchorMax = {(r.x + r.width) / W, (r.y + r.height) / H};
    lastSafeArea = r;

    // The canvas covers the whole screen, so its pixel size is the screen's.
    const engine::Rect safe = engine::Screen::safeArea();
    engine::Log::write("ApplySafeArea:");
    engine::Log::write(std::string("Screen.orientation: ") + orientationName(engine::Screen::orientation()));
    engine::Log::write("Screen.safeArea.position: " + pixels(safe.x, safe.y));
    engine::Log::write("Screen.safeArea.size: " + pixels(safe.width, safe.height));
    engine::Log::write("Screen.width: " + std::to_string(engine::Screen::width()) +
                       " Screen.height: " + std::to_string(engine::Screen::height()));
    engine::Log::write("canvas.pixelRect.size: " + pixels(W, H));
    engine::Log::write("anchorMin: " + fraction(p->anchorMin));
    engine::Log::write("anchorMax: " + fraction(p->anchorMax));
}

}  // namespace game
