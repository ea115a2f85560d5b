#include "app/showcase/ShowcaseHelpers.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/time/Clock.h"
#include "game/toolbox/ColumnSpawnScript.h"

namespace app {

void registerShowcaseHelpers() {
    engine::ComponentRegistry::add<ShowcaseRestart>();
    engine::ComponentRegistry::add<ShowcaseClick>();
    engine::ComponentRegistry::add<ShowcaseColumnRange>();
    engine::ComponentRegistry::add<ShowcasePin>();
}

void ShowcaseRestart::update() {
    engine::Object* o = target.get();
    if (!o) return;
    const double now = engine::Time::time();
    if (next_ < 0) home_ = o->transform().localPosition;
    if (next_ < 0 || now >= next_) {
        o->setActive(false);
        o->transform().localPosition = home_;
        o->setActive(true);
        next_ = now + every;
    }
}

void ShowcaseColumnRange::start() {
    auto* spawner = gameObject().getComponent<game::ColumnSpawnScript>();
    const engine::Object* cell = transform().parentObject();
    if (!spawner || !cell) return;
    const float y = cell->transform().position().y;
    spawner->columnMin += y;
    spawner->columnMax += y;
}

void ShowcaseClick::onPointerDown() {
    engine::runCalls(onClick, "ShowcaseClick.onClick");
}

}  // namespace app
