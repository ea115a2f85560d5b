/*
 * Drives other scene services on a timer and writes counts into text meshes. ShowcaseDriver turns
 * elapsed time into calls of act(), which picks a place near its object and makes the one call its
 * action selects. The two counters work alone: one asks the current pool for its number each
 * frame, the other adds up trigger callbacks and redraws its label after each.
 */
#include "app/showcase/ShowcaseDemos.h"

#include <array>

#include "engine/render/Color32.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/objects/MensajeTexto.h"
#include "game/objects/MoveFloatingText.h"
#include "game/objects/ObjectPool.h"
#include "game/objects/ParticleManager.h"

namespace app {

std::span<const char* const> enumNames(ShowcaseAction) {
    // The names stand in the order of the enumerators, so a new action needs its name at the same
    // place. The array is static because the returned span only points at it.
    static constexpr std::array<const char*, 5> n{"PoolTake", "Message", "FloatingText", "Effect", "Activate"};
    return n;
}

void ShowcaseDriver::update() {
    wait_ -= engine::Time::deltaTime();
    if (wait_ > 0) return;
    // Adding to wait_ keeps the overshoot, so the average rate holds: at -0.2 with an interval of
    // 1, the next wait is 0.8. The floor of 0.05 keeps a zero or negative interval from acting on
    // every frame.
    wait_ += interval > 0.05f ? interval : 0.05f;
    act();
}

void ShowcaseDriver::act() {
    // A fixed walk through the area rather than the random source: the same every run.
    ++count_;
    // The remainders run over 0..100 and 0..96, so u and w lie in -0.5..0.5. At count 1 they are
    // 41 and 66, giving u = -0.09 and w = 0.1875; an area of 4 by 2 then shifts the place by -0.36
    // and 0.375.
    const float u = static_cast<float>((count_ * 7919u) % 101u) / 100.0f - 0.5f;
    const float w = static_cast<float>((count_ * 104729u) % 97u) / 96.0f - 0.5f;
    const engine::Vec3 there = transform().position() + engine::Vec3{u * area.x, w * area.y, 0};
    game::ObjectPool* pool = game::ObjectPool::current.get();
    switch (action) {
        case ShowcaseAction::PoolTake:
            if (pool) pool->GetObject(objectTemplate.get(), there, true);
            break;
        case ShowcaseAction::Message:
            game::MensajeTexto::Nuevo(text, engine::Color32::from(color), there, {0, 0}, messageTime);
            break;
        case ShowcaseAction::FloatingText:
            game::MoveFloatingText::Nuevo(objectTemplate.get(), there, there + target, text,
                                          engine::Color32::from(color));
            break;
        case ShowcaseAction::Effect:
            game::ParticleManager::Nuevo(objectTemplate.get(), there, true);
            break;
        case ShowcaseAction::Activate:
            if (engine::Object* o = objectTarget.get()) o->setActive(true);
            break;
    }
}

void ShowcaseFreeCount::lateUpdate() {
    auto* mesh = gameObject().getComponent<engine::TextMesh>();
    game::ObjectPool* pool = game::ObjectPool::current.get();
    // With no current pool this shows 0, just as for an empty one.
    if (mesh) mesh->text = "free in the pool: " + std::to_string(pool ? pool->freeCount(poolName) : 0);
}

void ShowcaseTriggerCount::onTriggerEnter2D(engine::Collider2D&) {
    ++enters;
    show();
}

void ShowcaseTriggerCount::onTriggerExit2D(engine::Collider2D&) {
    ++exits;
    show();
}

void ShowcaseTriggerCount::show() {
    engine::Object* o = label.get();
    // A missing label or mesh skips the display alone; the counts go on.
    if (auto* mesh = o ? o->getComponent<engine::TextMesh>() : nullptr)
        mesh->text = "enter " + std::to_string(enters) + "  exit " + std::to_string(exits);
}

}  // namespace app
