/*
 * Draws a block's value and picture on its first frame, and takes a cleared block off the screen.
 * The drawn value also fixes the colour group, by which the matcher compares blocks through
 * mismoColor. Destroy leaves the object alive for a while: the routine it starts throws the block
 * up, lets it fall and destroys it once it is low enough.
 */
#include "game/core/BlockManager.h"

#include <algorithm>
#include <string>

#include "engine/Error.h"
#include "engine/random.h"
#include "engine/scene/World.h"
#include "engine/time/Clock.h"
#include "game/core/ScoreToolTip.h"

namespace game {

int BlockManager::grupoColor(int valor) {
    if (valor < 0 || valor > 25) return 0;
    // Value modulo 8, plus 1, except that 22 and 23 join groups 3 and 4.
    if (valor == 22) return 3;
    if (valor == 23) return 4;
    // Values 0 to 7 give groups 1 to 8 and 8 starts again at 1; 21 gives 21 % 8 + 1 = 6.
    return valor % 8 + 1;
}

bool BlockManager::mismoColor(int block1, int block2) {
    const int g1 = grupoColor(block1);
    const int g2 = grupoColor(block2);
    // The substitutes 100 and 200 differ from each other and from all groups, so a value without a
    // group matches nothing here, not even itself.
    return (g1 != 0 ? g1 : 100) == (g2 != 0 ? g2 : 200);
}

void BlockManager::awake() {
    if (!spriteRenderer) spriteRenderer = gameObject().getComponent<engine::SpriteRenderer>();
}

void BlockManager::start() {
    const int sprites = static_cast<int>(vSprite.size());
    // Writes the shared bound, not a copy: ManagerGame's isBlock sees the lowered limit too, until
    // the next spawn sets it again.
    if (sprites < maxBlock) maxBlock = sprites;
    const int b = engine::Random::range(minBlock, maxBlock);
    // The value stands even when the picture below is missing: the controller relies on it.
    numBlock = b;
    if (const int g = grupoColor(b); g != 0) colorBlock = g;
    if (b < 0 || b >= sprites) throw engine::ConfigError("vSprite has no sprite for value " + std::to_string(b));
    engine::SpriteRenderer* sr = engine::require(spriteRenderer.get(), "no SpriteRenderer for ", gameObject().name);
    sr->sprite = vSprite[static_cast<std::size_t>(b)];
}

void BlockManager::Destroy() {
    // The fly-off starts first (its first step only waits), so that the block still leaves the
    // board when the effect or the pop-up below is misconfigured.
    startRoutine("DestroyBlockFunction", DestroyBlockFunction());
    const engine::Object* efecto =
        engine::require(TemplateMatch.get(), "TemplateMatch is not set on ", gameObject().name);
    const engine::Vec3 lugar = transform().position();
    engine::Object* clon = world().instantiate(*efecto, lugar, efecto->transform().rotation());
    clon->transform().setParent(transform().parent(), true);
    ScoreToolTip::ToolTip(10, gameObject(), 1);
}

engine::Routine BlockManager::DestroyBlockFunction() {
    co_await engine::Seconds(0.1);
    float velocity = 0;
    const float ix = engine::Random::range(-3.0f, 3.0f);
    const float iy = engine::Random::range(1.0f, 5.0f);
    const engine::Vec3 impuls{ix, iy, 0};
    transform().setPosition(transform().position() - engine::Vec3{0, 0, 10});
    const float rotationSpeed = engine::Random::range(-720.0f, 720.0f);
    const float growSpeed = engine::Random::range(0.0f, 0.5f);
    while (true) {
        engine::Transform& t = transform();
        if (!(t.position().y > -10.0f)) {
            world().destroy(&gameObject());
            co_return;
        }
        const float dt = engine::Time::deltaTime();
        // The fall gains 20 units a second each second, up to 50, reached after 2.5 seconds; an
        // upward throw of 5 is cancelled after a quarter of a second.
        velocity = std::min(velocity + 20.0f * dt, 50.0f);
        const float s = t.localScale.x;
        t.setPosition(t.position() + impuls * dt * s);
        t.setPosition(t.position() - engine::Vec3{0, 1, 0} * dt * velocity * s);
        t.rotate({0, 0, rotationSpeed * dt});
        t.localScale += engine::Vec3{1, 1, 1} * growSpeed * dt;
        co_await engine::NextFrame{};
    }
}

}  // namespace game
