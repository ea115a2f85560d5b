#pragma once
// What keeps the showcase's widget cells moving: a sweep of a circle's fill up and down, and a
// switch that turns an object off and on again (so its enabling behaviours run again). Also the
// materials the showcase's cells name.
#include "engine/scene/Fields.h"

namespace engine {
class Assets;
}

namespace app {

class ShowcaseSweep : public engine::Behaviour<ShowcaseSweep> {
public:
    static constexpr const char* kTypeName = "ShowcaseSweep";
    float period = 4;  // seconds for 0 -> 100 -> 0

    template <class V>
    static void fields(V& v) {
        v("period", &ShowcaseSweep::period);
    }
    void update() override;

private:
    float t_ = 0;
};

class ShowcaseToggle : public engine::Behaviour<ShowcaseToggle> {
public:
    static constexpr const char* kTypeName = "ShowcaseToggle";
    engine::Ref<engine::Object> target;
    float interval = 1.5f;  // seconds between switches

    template <class V>
    static void fields(V& v) {
        v("target", &ShowcaseToggle::target);
        v("interval", &ShowcaseToggle::interval);
    }
    void update() override;

private:
    float t_ = 0;
};

// Scales its object so that the main camera's whole view, drawn at that scale, fits a box of
// `box` scene units: what is sized to the view below it (a stretched sprite) shows in miniature.
class ShowcaseViewFrame : public engine::Behaviour<ShowcaseViewFrame> {
public:
    static constexpr const char* kTypeName = "ShowcaseViewFrame";
    engine::Vec2 box{4, 6};

    template <class V>
    static void fields(V& v) {
        v("box", &ShowcaseViewFrame::box);
    }
    void update() override;
};

// Moves its object's UI rectangle between two sizes and back every `period` seconds, so that
// what is sized from the rectangle (a dynamic grid's cells) follows it.
class ShowcaseBreath : public engine::Behaviour<ShowcaseBreath> {
public:
    static constexpr const char* kTypeName = "ShowcaseBreath";
    engine::Vec2 from{100, 100};
    engine::Vec2 to{200, 200};
    float period = 4;

    template <class V>
    static void fields(V& v) {
        v("from", &ShowcaseBreath::from);
        v("to", &ShowcaseBreath::to);
        v("period", &ShowcaseBreath::period);
    }
    void update() override;

private:
    float t_ = 0;
};

// The components above and the materials "ShowcaseRed", "ShowcaseGreen", "ShowcaseBlue",
// "ShowcaseChecker".
void registerWidgetDemos(engine::Assets& assets);

}  // namespace app
