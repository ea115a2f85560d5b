#pragma once
// A UI button: pressed, released and clicked by the primary pointer (mouse button 0, or the
// first touch) in its object's RectTransform. A press that starts inside and is released
// inside is a click, which runs the onClick calls in order. Where buttons overlap, the one
// drawn on top (the higher root-canvas sorting order, then later in the hierarchy) takes the
// pointer, whether or not it is interactable.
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

    template <class V>
    static void fields(V& v) {
        v("interactable", &Button::interactable);
        v("onClick", &Button::onClick);
    }

    // The pointer went down on this button and has not come up yet.
    bool pressed() const { return pressed_; }
    // Runs the onClick calls, as a click does (each through the engine's dispatch).
    void click();

    void start() override;
    void update() override;
    void onDisable() override;

private:
    bool under(Vec2 pointer) const;  // inside the rectangle and the topmost button there

    bool pressed_ = false;
};

}  // namespace engine
