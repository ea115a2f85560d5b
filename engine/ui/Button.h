#pragma once
// A UI button: pressed, released and clicked by the primary pointer (mouse button 0, or the
// first touch) in its object's RectTransform. A press that starts inside and is released
// inside is a click, which runs the onClick calls in order. Where buttons overlap, the one
// drawn on top (the higher root-canvas sorting order, then later in the hierarchy) takes the
// pointer, whether or not it is interactable.
//
// An interactable button shows its state on its object's Image: lighter while the mouse is over
// it or it has the keyboard focus (KeyboardNavigation), darker while it is held down. The
// page's main button (`isDefault`) is the one that Return or Space presses.
//
// In scene data:
//   { "type": "Button", "interactable": true,
//     "onClick": [ { "target": "Canvas/Pages", "component": "ManagerUI",
//                    "operation": "ShowPage", "argument": "GameOver" } ] }
#include <vector>

#include "engine/scene/Fields.h"

namespace engine {

class RectTransform;

class Button : public Behaviour<Button> {
public:
    static constexpr const char* kTypeName = "Button";

    bool interactable = true;
    std::vector<OperationCall> onClick;
    bool isDefault = false;

    template <class V>
    static void fields(V& v) {
        v("interactable", &Button::interactable);
        v("onClick", &Button::onClick);
        v("isDefault", &Button::isDefault);
    }

    enum class Look { Normal, Highlighted, Pressed };

    // The pointer went down on this button and has not come up yet.
    bool pressed() const { return pressed_; }
    // The mouse is over this button (and it is the topmost one there).
    bool hovered() const { return hovered_; }
    // The keyboard focus is on this button; KeyboardNavigation sets it.
    bool focused() const { return focused_; }
    void setFocused(bool f);
    Look look() const;
    // Runs the onClick calls, as a click does (each through the engine's dispatch).
    void click();

    void start() override;
    void update() override;
    void onDisable() override;

private:
    bool under(Vec2 pointer) const;  // inside the rectangle and the topmost button there
    void showLook();                 // tints the Image for look(); the rest colour comes back after

    bool pressed_ = false;
    bool hovered_ = false;
    bool focused_ = false;
    bool tinted_ = false;
    Color restColor_;
};

}  // namespace engine
