/*
 * Holds one value with its bounds and hands both to a group of indicators. The private each() is
 * the single way to reach them, so start() and move() treat them alike. The bounds go out before
 * the first value, because an indicator scales a value by the bounds it already has.
 */
#pragma once
// Moves six linear indicators together with the D (up) and A (down) keys, 50 a second.
#include "engine/scene/Fields.h"
#include "game/toolbox/LinearIndicator.h"

namespace game {

class ExampleScriptLinearIndicator : public engine::Behaviour<ExampleScriptLinearIndicator> {
public:
    static constexpr const char* kTypeName = "ExampleScriptLinearIndicator";

    // Any of these may stay unset; each() passes over it.
    engine::Ref<LinearIndicator> linearIndicator, linearIndicator2, linearIndicator3, linearIndicator4,
        linearIndicator5, linearIndicator6;
    // The bounds must differ: LinearIndicator::SetValue shows nothing and logs an error while they
    // are equal, as these defaults are.
    float minValue = 0, maxValue = 0, currentValue = 0;

    template <class V>
    static void fields(V& v) {
        v("linearIndicator", &ExampleScriptLinearIndicator::linearIndicator);
        v("linearIndicator2", &ExampleScriptLinearIndicator::linearIndicator2);
        v("linearIndicator3", &ExampleScriptLinearIndicator::linearIndicator3);
        v("linearIndicator4", &ExampleScriptLinearIndicator::linearIndicator4);
        v("linearIndicator5", &ExampleScriptLinearIndicator::linearIndicator5);
        v("linearIndicator6", &ExampleScriptLinearIndicator::linearIndicator6);
        v("minValue", &ExampleScriptLinearIndicator::minValue);
        v("maxValue", &ExampleScriptLinearIndicator::maxValue);
        v("currentValue", &ExampleScriptLinearIndicator::currentValue);
    }

    void start() override;
    void fixedUpdate() override;

private:
    template <class F>
    void each(F f) {
        // Goes through pointers to the members, so no reference is copied, and looks each one up
        // again at every call.
        for (auto* r : {&linearIndicator, &linearIndicator2, &linearIndicator3, &linearIndicator4, &linearIndicator5,
                        &linearIndicator6})
            if (LinearIndicator* i = r->get()) f(*i);
    }
    void move(float delta);
};

}  // namespace game
