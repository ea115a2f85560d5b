/*
 * Once per frame, turns the pointer's state into hover, press and click, then tints the image to
 * match. A press is remembered from the frame it lands until the release, and both ends must find
 * this button topmost under the pointer. The tint is worked out from a saved rest colour, which
 * returns when the button goes back to normal or is disabled.
 */
#include "engine/ui/Button.h"

#include "engine/Error.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"

namespace engine {

namespace {

// Climbs from the object to the top of the hierarchy; the last canvas met is the root one. Without
// a canvas the order is 0.
int rootSortingOrder(const Object& o) {
    const Canvas* root = nullptr;
    for (const Object* p = &o; p; p = p->transform().parentObject())
        if (const auto* c = p->getComponent<Canvas>()) root = c;
    return root ? root->sortingOrder : 0;
}

bool contains(const Button& b, Vec2 pointer) {
    const auto* r = b.gameObject().getComponent<RectTransform>();
    return r && r->screenRect().contains(pointer);
}

}  // namespace

void Button::start() {
    require(gameObject().getComponent<RectTransform>(), "a Button needs a RectTransform on its object \"",
            gameObject().path(), "\"");
}

bool Button::under(Vec2 pointer) const {
    if (!contains(*this, pointer)) return false;
    // Later in the hierarchy is drawn later, on top; a higher root canvas is on top of that.
    const Button* top = nullptr;
    int topOrder = 0;
    for (const Button* b : world().findObjectsOfType<Button>()) {
        if (!b->isActiveAndEnabled() || !contains(*b, pointer)) continue;
        const int order = rootSortingOrder(b->gameObject());
        // Equal orders let the later button win: with orders 0, 5, 5 the third is on top.
        if (!top || order >= topOrder) {
            top = b;
            topOrder = order;
        }
    }
    return top == this;
}

void Button::update() {
    const Vec2 pointer = Input::mousePosition();
    // A finger does not hover: only a mouse that is not pressed elsewhere lights a button up.
    hovered_ = Input::mousePresent() && Input::touchCount() == 0 && interactable && under(pointer);
    // Press is handled before release, so a tap that begins and ends within one frame still
    // clicks.
    if (Input::getMouseButtonDown(0) && interactable && under(pointer)) pressed_ = true;
    if (Input::getMouseButtonUp(0) && pressed_) {
        // Cleared before the click, so the calls it runs see the button as released. A release
        // elsewhere ends the press without a click.
        pressed_ = false;
        if (interactable && under(pointer)) click();
    }
    showLook();
}

// Forgetting the press keeps a release after re-enabling from counting as a click.
void Button::onDisable() {
    pressed_ = false;
    hovered_ = false;
    focused_ = false;
    showLook();
}

void Button::setFocused(bool f) {
    focused_ = f;
    showLook();
}

Button::Look Button::look() const {
    if (!interactable) return Look::Normal;
    if (pressed_ && hovered_) return Look::Pressed;
    if (hovered_ || focused_ || pressed_) return Look::Highlighted;
    return Look::Normal;
}

void Button::showLook() {
    auto* image = gameObject().getComponent<UIImage>();
    if (!image) return;
    const Look l = look();
    if (l == Look::Normal) {
        // Restored only after a tint, so a colour set by other code on an untinted image is left
        // alone.
        if (tinted_) image->color = restColor_;
        tinted_ = false;
        return;
    }
    // Saved only on leaving the normal look; going from highlighted to pressed would otherwise
    // save the tinted colour as the rest colour.
    if (!tinted_) restColor_ = image->color;
    tinted_ = true;
    const Color c = restColor_;
    // A channel of 0.6 becomes 0.45 when pressed and 0.688 when highlighted; alpha stays.
    if (l == Look::Pressed)
        image->color = {c.r * 0.75f, c.g * 0.75f, c.b * 0.75f, c.a};
    else
        image->color = {c.r + (1 - c.r) * 0.22f, c.g + (1 - c.g) * 0.22f, c.b + (1 - c.b) * 0.22f, c.a};
}

void Button::click() {
    runCalls(onClick, "Button.onClick");
}

}  // namespace engine
