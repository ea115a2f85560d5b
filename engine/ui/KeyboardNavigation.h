#pragma once
// Buttons by keyboard: Tab and Shift+Tab step through the buttons on screen in reading order,
// the arrow keys move to the nearest button in their direction, and Return or Space presses the
// button that has the focus, or the page's main button (Button::isDefault) when none has. The
// focus is shown by `focusFrame`, a rectangle that is moved over the focused button; it appears
// with the first key that moves the focus and goes when its button does. A disabled
// navigation (during play, where the arrow keys steer) takes no keys and shows no focus. While
// one of `leftRightElsewhere` is active (a carousel that Left and Right page), those two keys
// are left to it and do not move the focus.
//   { "type": "KeyboardNavigation", "focusFrame": "Canvas/Focus",
//     "leftRightElsewhere": ["Canvas/SafeArea/IntroPanel"] }
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/UI.h"
#include "engine/scene/Fields.h"

namespace engine {

class Button;

class KeyboardNavigation : public Behaviour<KeyboardNavigation> {
public:
    static constexpr const char* kTypeName = "KeyboardNavigation";

    Ref<RectTransform> focusFrame;
    float frameMargin = 14;  // reference pixels the frame stands out around the button
    std::vector<Ref<Object>> leftRightElsewhere;

    template <class V>
    static void fields(V& v) {
        v("focusFrame", &KeyboardNavigation::focusFrame);
        v("frameMargin", &KeyboardNavigation::frameMargin);
        v("leftRightElsewhere", &KeyboardNavigation::leftRightElsewhere);
    }

    // The focused button, or nullptr.
    Button* focus() const;
    // Moves a shown focus to b (a page's new main button); no focus shown stays none.
    void moveShownFocus(Button* b);
    // The buttons the keys reach now: active, enabled and interactable, in reading order.
    std::vector<Button*> buttons() const;

    void update() override;
    void lateUpdate() override;
    void onDisable() override;

private:
    void setFocus(Button* b);
    Button* step(const std::vector<Button*>& list, int by) const;
    Button* toward(const std::vector<Button*>& list, KeyCode key) const;

    Ref<Button> focus_;
};

}  // namespace engine
