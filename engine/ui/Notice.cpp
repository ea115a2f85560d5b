/*
 * Takes waiting notices from the application's shared state once a frame and counts the shown one
 * down.
 */
#include "engine/ui/Notice.h"

#include "engine/scene/World.h"
#include "engine/services/Application.h"

namespace engine {

void Notice::start() {
    if (Object* b = box.get()) b->setActive(false);
}

void Notice::show(const std::string& text) {
    shown_ = text;
    if (UIText* l = label.get()) l->text = text;
    if (Object* b = box.get()) b->setActive(!text.empty());
}

void Notice::update() {
    auto& pending = Application::state().notices;
    if (!pending.empty()) {
        show(pending.back());
        // Entries older than the last are dropped unshown. The clear follows show, which has
        // copied the text by then.
        pending.clear();
        left_ = seconds;
        // A new notice keeps its full time: counting starts with the next frame.
        return;
    }
    if (shown_.empty()) return;
    left_ -= world().clock().unscaledDeltaTime;
    if (left_ <= 0) show("");
}

}  // namespace engine
