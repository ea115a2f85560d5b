/*
 * Paints a tiling landscape in memory and publishes it as a sprite and a material, and runs the
 * two components of the trigger demo. The picture is made once, at registration, and is shared
 * from then on. In the demo the shuttle sets its body's velocity in each physics step, and the
 * lamp later reads the collision flag of the watch on its own object and shows it as a colour and
 * a text.
 */
#include "app/showcase/ToolboxDemos.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Mesh.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UI.h"
#include "engine/scene/Assets.h"
#include "engine/scene/ComponentRegistry.h"
#include "game/toolbox/checkColision.h"

namespace app {

namespace {

// Every layer is a sum of whole waves across the width, so the right edge meets the left.
engine::Image hills(int w, int h) {
    using engine::Color;
    // The height must be at least 3, since the star rows below are taken modulo h * 2 / 5.
    engine::Image img(w, h);
    const float tau = 2 * std::numbers::pi_v<float>;
    const auto fw = static_cast<float>(w), fh = static_cast<float>(h);
    for (int x = 0; x < w; ++x) {
        // Runs from 0 to just under 1, so the column after the last would equal column 0. The wave
        // counts 2, 5, 3 and 7 must stay whole numbers, or a seam would show where the tiles meet.
        const float u = static_cast<float>(x) / fw;
        const float far = fh * (0.52f + 0.09f * std::sin(tau * 2 * u) + 0.04f * std::sin(tau * 5 * u + 1));
        const float near = fh * (0.74f + 0.07f * std::sin(tau * 3 * u + 2) + 0.03f * std::sin(tau * 7 * u));
        for (int y = 0; y < h; ++y) {
            const float fy = static_cast<float>(y);
            Color c = Color::lerp({0.07f, 0.09f, 0.26f, 1}, {0.42f, 0.22f, 0.45f, 1}, fy / fh);
            // Rows count downwards, so each hill fills from its outline to the bottom. The near
            // hills are tested last and cover the far ones wherever they overlap.
            if (fy >= far) c = {0.25f, 0.22f, 0.47f, 1};
            if (fy >= near) c = {0.10f, 0.16f, 0.22f, 1};
            img.setPixel(x, y, c);
        }
    }
    // Stars in the sky, and a stone on the near hills every eighth of the width.
    std::uint32_t seed = 12345;
    // The fixed seed gives the same stars on every run, with one draw for the column and one for
    // the row. At h = 96 the rows are 0 to 37, while the far hills never rise above 0.39 * 96,
    // about 37.4, so no star lands on a hill.
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const int x = static_cast<int>(seed % static_cast<std::uint32_t>(w));
        seed = seed * 1664525u + 1013904223u;
        const int y = static_cast<int>(seed % static_cast<std::uint32_t>(h * 2 / 5));
        img.setPixel(x, y, {1, 0.95f, 0.8f, 1});
    }
    for (int k = 0; k < 8; ++k) {
        // The half step of w / 16 keeps the five-pixel stones off the edges: at w = 256 the
        // centres are 16, 48 and so on up to 240.
        const int x0 = k * w / 8 + w / 16;
        const float u = static_cast<float>(x0) / fw;
        // Repeats the near-hill formula above, and the two must change together or the stones
        // would float or sink. For the first stone the outline is at about 71.9, so it covers rows
        // 62 to 71 and the hill begins at row 72.
        const int top =
            static_cast<int>(fh * (0.74f + 0.07f * std::sin(tau * 3 * u + 2) + 0.03f * std::sin(tau * 7 * u))) - 9;
        for (int y = top; y < top + 10; ++y)
            for (int x = x0 - 2; x <= x0 + 2; ++x) img.setPixel(x, y, {0.55f, 0.85f, 0.95f, 1});
    }
    return img;
}

}  // namespace

void registerToolboxDemos(engine::Assets& assets) {
    engine::ComponentRegistry::add<ShowcaseLamp>();
    engine::ComponentRegistry::add<ShowcaseShuttle>();
    auto image = std::make_shared<const engine::Image>(hills(256, 96));
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = "showcase_hills";
    sprite->image = image;
    sprite->rect = {0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
    // 256 pixels over 8 units is 32 pixels per unit, which makes the sprite 8 by 3 units.
    sprite->pixelsPerUnit = static_cast<float>(image->width) / 8;
    assets.add<engine::Sprite>(sprite->name, sprite);
    auto m = std::make_shared<engine::Material>();
    m->name = "ShowcaseHills";
    m->mainTexture = sprite;
    assets.add<engine::Material>(m->name, m);
}

void ShowcaseLamp::lateUpdate() {
    const auto* watch = gameObject().getComponent<game::checkColision>();
    if (!watch) return;
    if (auto* sprite = gameObject().getComponent<engine::SpriteRenderer>())
        sprite->color = watch->isColision ? lit : dim;
    if (engine::Object* o = label.get())
        if (auto* text = o->getComponent<engine::TextMesh>())
            text->text = watch->isColision ? "isColision: true" : "isColision: false";
}

// Sets the direction by side instead of flipping it, so a body still beyond the limit on the next
// step keeps heading back. Between the limits the last direction holds. The vertical velocity is
// set to zero on each step.
void ShowcaseShuttle::fixedUpdate() {
    auto* body = gameObject().getComponent<engine::Rigidbody2D>();
    if (!body) return;
    const float x = transform().localPosition.x;
    if (x > reach) direction_ = -1;
    if (x < -reach) direction_ = 1;
    body->setVelocity({direction_ * speed, 0});
}

}  // namespace app
