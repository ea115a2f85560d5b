#pragma once
// What the showcase's cells of the 2D toolbox stand on: a texture that tiles sideways for the
// scrolling background, a lamp that shows a trigger watch's state, and a shuttle that carries a
// body back and forth through that trigger.
#include "engine/scene/Fields.h"

namespace engine {
class Assets;
}

namespace app {

// Registers the components below, the sprite "showcase_hills" (hills under a night sky that
// repeat seamlessly from left to right) and the material "ShowcaseHills" drawing it.
void registerToolboxDemos(engine::Assets& assets);

// Tints its object's sprite `lit` while the checkColision on the same object says something is
// inside its trigger and `dim` otherwise, and writes the state on the text mesh of `label`.
class ShowcaseLamp : public engine::Behaviour<ShowcaseLamp> {
public:
    static constexpr const char* kTypeName = "ShowcaseLamp";
    engine::Color lit = engine::Color::white();
    engine::Color dim = engine::Color::white();
    engine::Ref<engine::Object> label;

    template <class V>
    static void fields(V& v) {
        v("lit", &ShowcaseLamp::lit);
        v("dim", &ShowcaseLamp::dim);
        v("label", &ShowcaseLamp::label);
    }

    void lateUpdate() override;
};

// Drives the 2D rigid body on its object sideways at `speed`, turning back where its local x
// passes -reach or +reach. The body moves by its velocity, so the physics sees every contact.
class ShowcaseShuttle : public engine::Behaviour<ShowcaseShuttle> {
public:
    static constexpr const char* kTypeName = "ShowcaseShuttle";
    float speed = 2;
    float reach = 4;

    template <class V>
    static void fields(V& v) {
        v("speed", &ShowcaseShuttle::speed);
        v("reach", &ShowcaseShuttle::reach);
    }

    void fixedUpdate() override;

private:
    float direction_ = 1;
};

}  // namespace app
