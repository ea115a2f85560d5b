#include "game/ui/CPanel.h"

#include <algorithm>

#include "engine/Error.h"
#include "engine/render/Animation.h"
#include "engine/scene/World.h"

namespace game {

CPanel::~CPanel() {
    uncount();
}

void CPanel::count() {
    if (counted_) return;
    counted_ = true;
    ++uiAnimation;
}

void CPanel::uncount() {
    if (!counted_) return;
    counted_ = false;
    --uiAnimation;
}

engine::AnimationState& CPanel::clipState(const std::string& name) const {
    auto* anim =
        engine::require(gameObject().getComponent<engine::Animation>(), "CPanel needs an Animation on ", gameObject());
    engine::AnimationState* s = engine::require(anim->state(name), "CPanel: no clip \"", name, "\" on ", gameObject());
    return *s;
}

// Plays the clip from 0 so every other clip of the object rewinds, then leaves its state off:
// the panel advances it, and the animation component must not advance it on game time too.
void CPanel::startClip(const std::string& name) {
    gameObject().getComponent<engine::Animation>()->play(name);
    engine::AnimationState& s = clipState(name);
    s.time = 0;
    s.enabled = false;
    currentClip = name;
    count();
}

void CPanel::SetActive(bool active) {
    engine::Object& o = gameObject();
    if (active == o.activeSelf()) return;
    // A clip that the panel cannot play ends the request before anything changes.
    const std::string& wanted = active ? show : hide;
    if (!wanted.empty()) clipState(wanted);
    currentClip.clear();

    if (active) {
        o.setActive(true);
        if (show.empty()) return;
        currentClip = show;
        // The first pose lands in this frame; this step is not counted, so a clip that ends in
        // it leaves uiAnimation as it was.
        if (Step()) return;
        startClip(show);
        return;
    }

    if (hide.empty()) {
        o.setActive(false);
        return;
    }
    // The object stays on until the hide clip ends.
    startClip(hide);
}

bool CPanel::Step() {
    if (currentClip.empty()) return false;
    auto* anim = gameObject().getComponent<engine::Animation>();
    engine::AnimationState& s = clipState(currentClip);
    const engine::Clock& clock = world().clock();
    s.time += std::min(clock.unscaledDeltaTime, clock.maximumDeltaTime);
    // Sampled at exactly the panel's time; left disabled so the animation component keeps off it.
    s.enabled = true;
    anim->sample();
    s.enabled = false;
    if (s.time < s.length()) return false;
    const bool hiding = currentClip == hide;
    currentClip.clear();
    uncount();
    if (hiding) gameObject().setActive(false);
    return true;
}

void CPanel::update() {
    Step();
}

// Switched off from outside mid-clip (a parent page, a destroy): the clip will not be stepped
// again, so it must not keep the page manager busy.
void CPanel::onDisable() {
    currentClip.clear();
    uncount();
}

}  // namespace game
