/*
 * Moves a keyboard focus among the usable buttons and clicks the focused one, or the main button
 * when none has it. Key presses are read in update, which picks a target by reading order or by
 * direction and hands it to setFocus, where the old button is unlit and the new one lit.
 * lateUpdate then lays the optional focus frame over the focused button. The candidates are
 * gathered afresh from the world for each use, so pages may come and go between key presses.
 */
#include "engine/ui/KeyboardNavigation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"

namespace engine {

namespace {

Rect rectOf(const Button& b) {
    const auto* r = b.gameObject().getComponent<RectTransform>();
    return r ? r->screenRect() : Rect{};
}

Vec2 centre(const Rect& r) {
    return {r.x + r.width / 2, r.y + r.height / 2};
}

}  // namespace

// Gives null for a focused button that is disabled or not interactable, although focus_ still
// refers to it; update uses that difference to notice a lost focus.
Button* KeyboardNavigation::focus() const {
    Button* b = focus_.get();
    return b && b->isActiveAndEnabled() && b->interactable ? b : nullptr;
}

std::vector<Button*> KeyboardNavigation::buttons() const {
    std::vector<Button*> list;
    for (Button* b : world().findObjectsOfType<Button>())
        if (b->isActiveAndEnabled() && b->interactable && b->gameObject().getComponent<RectTransform>())
            list.push_back(b);
    // Reading order: rows from the top of the screen (y grows upwards), then left to right. Two
    // buttons whose middles are less than half the lower one's height apart share a row.
    std::vector<std::pair<Rect, Button*>> placed;
    for (Button* b : list) placed.emplace_back(rectOf(*b), b);
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
        const Vec2 ca = centre(a.first), cb = centre(b.first);
        // Heights of 40 and 20 give a tolerance of 10: middles at y 300 and 308 share a row, 300
        // and 312 do not.
        const float tolerance = std::min(a.first.height, b.first.height) / 2;
        if (std::abs(ca.y - cb.y) > tolerance) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    list.clear();
    for (auto& [r, b] : placed) list.push_back(b);
    return list;
}

void KeyboardNavigation::setFocus(Button* b) {
    // Read from the reference itself, not through focus(), so that a button that has become
    // unusable still gets its highlight taken away.
    Button* old = focus_.get();
    if (old == b) return;
    if (old) old->setFocused(false);
    focus_ = b;
    if (b) b->setFocused(true);
}

// Does nothing until a focus is showing, so this call alone never brings one up.
void KeyboardNavigation::moveShownFocus(Button* b) {
    if (focus() && b && b->isActiveAndEnabled() && b->interactable) setFocus(b);
}

Button* KeyboardNavigation::step(const std::vector<Button*>& list, int by) const {
    if (list.empty()) return nullptr;
    Button* current = focus();
    const auto it = std::find(list.begin(), list.end(), current);
    if (it == list.end()) {
        // The first key shows the focus on the main button, else at the start of the order.
        for (Button* b : list)
            if (b->isDefault) return b;
        return by >= 0 ? list.front() : list.back();
    }
    const auto n = static_cast<long>(list.size());
    // Adding n before the last remainder keeps a step back from going negative: from index 0 of 3
    // with by = -1, (0 - 1 + 3) % 3 = 2, the last button.
    const long i = ((it - list.begin()) + by % n + n) % n;
    return list[static_cast<std::size_t>(i)];
}

Button* KeyboardNavigation::toward(const std::vector<Button*>& list, KeyCode key) const {
    Button* current = focus();
    // With no focus to measure from, up and left count as a step back, right and down as a step
    // forward.
    if (!current) return step(list, key == KeyCode::UpArrow || key == KeyCode::LeftArrow ? -1 : 1);
    const Vec2 from = centre(rectOf(*current));
    Vec2 dir{0, 0};
    if (key == KeyCode::LeftArrow) dir = {-1, 0};
    if (key == KeyCode::RightArrow) dir = {1, 0};
    if (key == KeyCode::UpArrow) dir = {0, 1};
    if (key == KeyCode::DownArrow) dir = {0, -1};
    Button* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (Button* b : list) {
        if (b == current) continue;
        const Vec2 to = centre(rectOf(*b));
        // Splits the offset between the middles into the distance along the arrow and the distance
        // beside it.
        const float along = (to.x - from.x) * dir.x + (to.y - from.y) * dir.y;
        const float across = std::abs((to.x - from.x) * dir.y) + std::abs((to.y - from.y) * dir.x);
        if (along <= 1 || across > along) continue;  // not within 45 degrees of that direction
        // Straight ahead beats off to the side.
        const float cost = along + 2 * across;
        if (cost < bestCost) {
            bestCost = cost;
            best = b;
        }
    }
    // With nothing in that direction the focus stays where it is; it does not wrap round as step()
    // does.
    return best ? best : current;
}

// The keys are tried in a fixed order, submit, Tab, then arrows, and the first that acts ends the
// update.
void KeyboardNavigation::update() {
    if (focus_.get() && !focus()) setFocus(nullptr);  // its page went away
    const bool submit = Input::getKeyDown(KeyCode::Return) || Input::getKeyDown(KeyCode::Space);
    if (submit) {
        Button* target = focus();
        if (!target)
            for (Button* b : buttons())
                if (b->isDefault) target = b;
        // click() itself checks neither enabled nor interactable; both ways of choosing the target
        // have already done so.
        if (target) target->click();
        return;  // a key that also stands for an arrow (an alias) does not move the focus too
    }
    const std::vector<Button*> list = buttons();
    if (Input::getKeyDown(KeyCode::Tab)) {
        const bool back = Input::getKey(KeyCode::LeftShift) || Input::getKey(KeyCode::RightShift);
        // An empty list makes step() return null, which clears the focus.
        setFocus(step(list, back ? -1 : 1));
        return;
    }
    bool leftRightTaken = false;
    for (const Ref<Object>& o : leftRightElsewhere)
        if (const Object* page = o.get(); page && page->activeInHierarchy()) leftRightTaken = true;
    for (KeyCode k : {KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow, KeyCode::DownArrow})
        if (Input::getKeyDown(k)) {
            // Skips only this key, so an up or down arrow pressed in the same frame still counts.
            if (leftRightTaken && (k == KeyCode::LeftArrow || k == KeyCode::RightArrow)) continue;
            setFocus(toward(list, k));
            return;
        }
}

void KeyboardNavigation::lateUpdate() {
    RectTransform* frame = focusFrame.get();
    if (!frame) return;
    Button* b = focus();
    Object& o = frame->gameObject();
    if (!b) {
        // The active state is switched only on a change, not set again each frame.
        if (o.activeSelf()) o.setActive(false);
        return;
    }
    // The frame sits in its parent's reference pixels, over the button's screen rectangle.
    const Canvas* canvas = frame->canvas();
    const float s = canvas ? canvas->scaleFactor() : 1.0f;
    const Rect r = rectOf(*b);
    // The whole screen stands in when the parent has no rectangle.
    Rect parent{0, 0, static_cast<float>(world().screen().width), static_cast<float>(world().screen().height)};
    if (const Object* p = o.transform().parentObject())
        if (const auto* pr = p->getComponent<RectTransform>()) parent = pr->screenRect();
    // With anchors and pivot in the lower left corner, the position is simply the offset between
    // the two lower left corners.
    frame->anchorMin = {0, 0};
    frame->anchorMax = {0, 0};
    frame->pivot = {0, 0};
    // Screen pixels become reference pixels by dividing by s. With r.x 300, parent.x 100, s 2 and
    // margin 4, x is 96; a button 200 wide gives a width of 108, leaving 4 on both sides.
    frame->anchoredPosition = {(r.x - parent.x) / s - frameMargin, (r.y - parent.y) / s - frameMargin};
    frame->sizeDelta = {r.width / s + 2 * frameMargin, r.height / s + 2 * frameMargin};
    // Shown only once placed, so it does not appear at its former position.
    if (!o.activeSelf()) o.setActive(true);
}

// Unlights the focused button and hides the frame, as no later update of this component would do
// it while it is disabled.
void KeyboardNavigation::onDisable() {
    setFocus(nullptr);
    if (RectTransform* frame = focusFrame.get())
        if (frame->gameObject().activeSelf()) frame->gameObject().setActive(false);
}

}  // namespace engine
