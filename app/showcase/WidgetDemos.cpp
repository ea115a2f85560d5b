#include "app/showcase/WidgetDemos.h"

#include <cmath>

#include "engine/render/Mesh.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "game/toolbox/UICircle2.h"

namespace app {

void ShowcaseSweep::update() {
    auto* circle = gameObject().getComponent<game::UICircle2>();
    if (!circle || !(period > 0)) return;
    t_ = std::fmod(t_ + engine::Time::deltaTime(), period);
    const float phase = t_ / period * 2;  // 0..2: up, then down
    circle->fillPercent = static_cast<int>(std::lround((phase < 1 ? phase : 2 - phase) * 100));
    circle->setVerticesDirty();
}

void ShowcaseToggle::update() {
    engine::Object* o = target.get();
    if (!o || !(interval > 0)) return;
    t_ += engine::Time::deltaTime();
    if (t_ < interval) return;
    t_ = 0;
    o->setActive(false);
    o->setActive(true);  // enabled again: its behaviours run their enabling work
}

void registerWidgetDemos(engine::Assets& assets) {
    engine::ComponentRegistry::add<ShowcaseSweep>();
    engine::ComponentRegistry::add<ShowcaseToggle>();
    struct Named {
        const char* name;
        engine::Color color;
    };
    for (const Named n : {Named{"ShowcaseRed", {0.9f, 0.25f, 0.25f, 1}}, Named{"ShowcaseGreen", {0.3f, 0.85f, 0.4f, 1}},
                          Named{"ShowcaseBlue", {0.3f, 0.45f, 0.95f, 1}}}) {
        auto m = std::make_shared<engine::Material>();
        m->name = n.name;
        m->color = n.color;
        assets.add<engine::Material>(n.name, m);
    }
}

}  // namespace app
