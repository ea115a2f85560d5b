#include "game/toolbox/Background.h"

#include <cmath>

#include "engine/Error.h"
#include "engine/render/Mesh.h"
#include "engine/time/Clock.h"

namespace game {

void Background::start() {
    // Said once here, not every frame: without a renderer and a material there is nothing to move.
    auto* r = engine::require(gameObject().getComponent<engine::MeshRenderer>(),
                              "Background: there is no MeshRenderer on ", gameObject());
    engine::require(r->sharedMaterial().get(), "Background: the MeshRenderer on ", gameObject(), " has no material");
    renderer_ = r;
}

float Background::offsetAt(double time, float speed) {
    const double x = time * static_cast<double>(speed);
    const auto s = static_cast<float>(x - std::floor(x));
    return s < 1 ? s : 0;  // a tiny negative x rounds up to 1, which is 0 again
}

void Background::update() {
    const engine::MeshRenderer* r = renderer_.get();
    if (!r || !r->sharedMaterial()) return;
    // The shared material itself, not a copy of this renderer's own: all its users scroll.
    r->sharedMaterial()->mainTextureOffset = {offsetAt(engine::Time::clock().time, speed), 0};
}

}  // namespace game
