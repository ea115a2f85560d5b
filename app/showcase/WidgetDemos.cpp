/*
 * Animates the widget demos from per-frame updates and registers the plain coloured materials. The
 * timed components each add up frame time in their own t_ and do nothing while their partner is
 * missing or their period is not positive. The view frame keeps no time: it works its scale out
 * again from the current camera and screen.
 */
#include "app/showcase/WidgetDemos.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/UI.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/World.h"
#include "engine/time/Clock.h"
#include "game/toolbox/UICircle2.h"

namespace app {

void ShowcaseSweep::update() {
    auto* circle = gameObject().getComponent<game::UICircle2>();
    // Written as a negated comparison so that a NaN period is refused too.
    if (!circle || !(period > 0)) return;
    // The remainder carries over into the next cycle, so the sweep does not drift. With period 4,
    // both t_ = 1 and t_ = 3 give 50 percent, once rising and once falling.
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
    // Starting from zero drops any overshoot, so a long frame causes one switch, not several.
    t_ = 0;
    o->setActive(false);
    o->setActive(true);  // enabled again: its behaviours run their enabling work
}

void ShowcaseViewFrame::update() {
    const engine::Camera* cam = engine::Camera::main();
    const engine::ScreenState& s = world().screen();
    if (!cam || s.width <= 0 || s.height <= 0 || !(cam->orthographicSize > 0)) return;
    const float viewH = 2 * cam->orthographicSize;
    const float viewW = viewH * static_cast<float>(s.width) / static_cast<float>(s.height);
    // The smaller ratio makes both sides fit. With an orthographic size of 5 on a 540x960 screen
    // the view is 5.625 by 10, so a 4 by 6 box gives min(0.71, 0.6) = 0.6.
    const float k = std::min(box.x / viewW, box.y / viewH);
    // A box without a positive size leaves the previous scale in place.
    if (std::isfinite(k) && k > 0) transform().localScale = {k, k, 1};
}

void ShowcaseBreath::update() {
    auto* rt = gameObject().getComponent<engine::RectTransform>();
    if (!rt || !(period > 0)) return;
    t_ = std::fmod(t_ + engine::Time::deltaTime(), period);
    const float phase = t_ / period * 2;  // 0..2: out, then back
    const float k = phase < 1 ? phase : 2 - phase;
    // Halfway out, k = 0.5 turns the default sizes 100 and 200 into 150.
    rt->sizeDelta = from + (to - from) * k;
}

void registerWidgetDemos(engine::Assets& assets) {
    engine::ComponentRegistry::add<ShowcaseSweep>();
    engine::ComponentRegistry::add<ShowcaseToggle>();
    engine::ComponentRegistry::add<ShowcaseViewFrame>();
    engine::ComponentRegistry::add<ShowcaseBreath>();
    struct Named {
        const char* name;
        engine::Color color;
    };
    for (const Named n : {Named{"ShowcaseRed", {0.9f, 0.25f, 0.25f, 1}}, Named{"ShowcaseGreen", {0.3f, 0.85f, 0.4f, 1}},
                          Named{"ShowcaseBlue", {0.3f, 0.45f, 0.95f, 1}}}) {
        // Each name gets a material object of its own, so changing one colour does not affect the
        // others.
        auto m = std::make_shared<engine::Material>();
        m->name = n.name;
        m->color = n.color;
        assets.add<engine::Material>(n.name, m);
    }
}

}  // namespace app
