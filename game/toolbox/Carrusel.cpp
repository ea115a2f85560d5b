/*
 * Each frame runs in a fixed order: the glide moves screenPosition towards -lerpPage, a held
 * pointer adds its drag on top, a drag past the threshold commits, and layout places the pages
 * from the result. commit decides whether a swipe counts, and OnSwipeComplete turns it into a new
 * pageCount, side and lerpPage for the following frames to glide to. Step enters the same path
 * with a made-up drag. Both update and Step do nothing while startWelcomeScreen is false.
 */
#include "game/toolbox/Carrusel.h"

#include <algorithm>
#include <cmath>

#include "engine/Error.h"
#include "engine/input/Input.h"
#include "engine/time/Clock.h"
#include "game/audio/ManagerAudio.h"

namespace game {

namespace {

// The width of an object's UI rectangle in its canvas's reference pixels.
float referenceWidth(const engine::Object& o) {
    const auto* rt = engine::require(o.getComponent<engine::RectTransform>(), "Carrusel: cartoonWindow \"", o.name,
                                     "\" has no RectTransform");
    const engine::Canvas* canvas = rt->canvas();
    const float scale = canvas ? canvas->scaleFactor() : 1.0f;
    // A window 1080 pixels wide on a canvas scaled by 1.5 measures 720; a scale of zero or less
    // would spoil the division, so the pixels are used as they are.
    return scale > 0 ? rt->screenRect().width / scale : rt->screenRect().width;
}

}  // namespace

void Carrusel::onEnable() {
    const engine::Object* window = cartoonWindow.get();
    if (started() || !window || !window->getComponent<engine::RectTransform>()) return;  // start tells
    // Measured here because wide, which Pitch reads, is only set by start.
    const float pitch = referenceWidth(*window) + static_cast<float>(spaceBetweenProfileImages);
    for (int i = 0; i < PageNumber(); ++i)
        if (engine::RectTransform* page = introImages[static_cast<std::size_t>(i)].get())
            page->anchoredPosition = {screenPosition + pitch * static_cast<float>(i), 0};
}

void Carrusel::start() {
    engine::Object* window = engine::require(cartoonWindow.get(), "Carrusel: no cartoonWindow");
    // Must come before OnSwipeComplete, which builds the glide's target from wide: 720 plus a gap
    // of 30 gives a pitch of 750, so page 2 is reached at screenPosition -1500.
    wide = referenceWidth(*window);
    startWelcomeScreen = true;
    dragAmount = -100;
    side = "left";
    OnSwipeComplete();
}

void Carrusel::OnSwipeComplete() {
    lastScreenPosition = screenPosition;
    const float pitch = Pitch();
    const int n = PageNumber();
    if (dragAmount > 0) {
        if (std::fabs(dragAmount) <= static_cast<float>(swipeThrustHold)) {
            lerpTimer = 0;
            return;
        }
        if (pageCount == 0) {
            lerpTimer = 0;
            lerpPage = 0;
            return;
        }
        // With side "right" the counter stands one past the page in view, so going back takes two
        // steps off it: page 2 is held as 3 "right" and becomes 1 "left".
        if (side == "right") --pageCount;
        --pageCount;
        side = "left";
        lerpTimer = 0;
        if (pageCount < 0) pageCount = 0;
        lerpPage = pitch * static_cast<float>(pageCount);
    } else if (dragAmount < 0) {
        if (std::fabs(dragAmount) <= static_cast<float>(swipeThrustHold)) {
            lerpTimer = 0;
            return;
        }
        if (pageCount == n) {
            // Only the first frame's made-up swipe gets here. The row stays on the last page,
            // where every other path keeps it.
            lerpTimer = 0;
            lerpPage = pitch * static_cast<float>(n - 1);
            return;
        }
        // With side "left" the counter is the page in view and must first move to the next one;
        // with "right" it already names it. From 1 "left" the target is page 2, and the second
        // increment below leaves 3 "right".
        if (side == "left") ++pageCount;
        lerpPage = pitch * static_cast<float>(pageCount);
        lerpTimer = 0;
        side = "right";
        ++pageCount;
    }
}

void Carrusel::update() {
    if (!startWelcomeScreen) return;
    const float dt = engine::Time::deltaTime();

    // Glide: the start point follows the row, so the row arrives exactly 1/3 s after the glide began.
    lerpTimer += dt;
    screenPosition = engine::lerpf(lastScreenPosition, -lerpPage, lerpTimer * 3);
    lastScreenPosition = screenPosition;

    if (engine::Input::getMouseButtonDown(0)) {
        canSwipe = true;
        mousePositionStartX = engine::Input::mousePosition().x;
    }
    // The drag is added to lastScreenPosition without being stored there, so a short drag leaves
    // no trace once the pointer is released.
    if (engine::Input::getMouseButton(0) && canSwipe) {
        mousePositionEndX = engine::Input::mousePosition().x;
        dragAmount = mousePositionEndX - mousePositionStartX;
        // Screen pixels onto the row's reference units, as they are: the row follows the finger.
        screenPosition = lastScreenPosition + dragAmount;
    }
    // Clearing canSwipe limits a press to one commit. dragAmount keeps its old value afterwards,
    // but a new press measures it again before this test.
    if (std::fabs(dragAmount) > static_cast<float>(swipeThrustHold) && canSwipe) {
        canSwipe = false;
        lastScreenPosition = screenPosition;
        commit();
    }
    if (engine::Input::getMouseButtonUp(0) && std::fabs(dragAmount) < static_cast<float>(swipeThrustHold))
        lerpTimer = 0;

    layout();
}

void Carrusel::commit() {
    const int n = PageNumber();
    if (pageCount < n) {  // NOLINT(bugprone-branch-clone): the three cases as the design lists them
        ManagerAudio::PlaySound(tipoSonido::CLICK2);
        OnSwipeComplete();
    } else if (pageCount == n && dragAmount < 0) {
        // lerpPage still names the last page, so restarting the timer is enough to glide the row
        // back to it.
        lerpTimer = 0;  // past the last page: back, without a sound
    } else if (pageCount == n && dragAmount > 0) {
        ManagerAudio::PlaySound(tipoSonido::CLICK2);
        OnSwipeComplete();
    }
}

void Carrusel::Step(int direction) {
    if (!startWelcomeScreen || direction == 0) return;
    // One more than the threshold, since OnSwipeComplete ignores a drag that only equals it: 30
    // gives 31.
    const float past = static_cast<float>(swipeThrustHold) + 1;
    dragAmount = direction > 0 ? -past : past;
    canSwipe = false;
    lastScreenPosition = screenPosition;
    commit();
}

void Carrusel::layout() {
    const float pitch = Pitch();
    const float dt = engine::Time::deltaTime();
    const int inView = PageInView();
    for (int i = 0; i < PageNumber(); ++i) {
        engine::RectTransform* page = introImages[static_cast<std::size_t>(i)].get();
        if (!page) continue;
        page->anchoredPosition = {screenPosition + pitch * static_cast<float>(i), 0};
        const bool shown = i == inView;
        const float target = shown ? 1.2f : 0.7f;
        const float alpha = shown ? 1.0f : 0.6f;
        engine::Vec3& s = page->transform().localScale;
        // Each frame closes a share of the remaining gap, about 1/12 at 60 frames a second; the
        // clamp keeps a frame longer than 0.2 s from overshooting the target size.
        const float k = std::clamp(dt * 5, 0.0f, 1.0f);
        s = {s.x + (target - s.x) * k, s.y + (target - s.y) * k, s.z + (target - s.z) * k};
        if (auto* image = page->gameObject().getComponent<engine::UIImage>()) image->color.a = alpha;
    }
}

}  // namespace game
