/*
 * Builds the background out of ordinary scene objects when enabled: a second camera and a coloured
 * quad, both children of this object. One layer bit ties them together, being the only layer the
 * new camera sees and one the main camera stops seeing. The colours are settled first, since they
 * are copied into the mesh's vertices.
 */
#include "game/toolbox/GradientBackground.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/scene/World.h"

namespace game {

namespace {

engine::Color fromHsv(float h, float s, float v) {
    // Wraps the hue into one turn and splits it into six sectors. With s and v at 1, hue 0.5
    // becomes 3, so sector 3 with f = 0 gives (0, 1, 1).
    h = (h - std::floor(h)) * 6;
    // The remainder covers a hue that rounds up to a full 6, which then counts as sector 0.
    const int i = static_cast<int>(h) % 6;
    const float f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
        case 0:
            return {v, t, p, 1};
        case 1:
            return {q, v, p, 1};
        case 2:
            return {p, v, t, 1};
        case 3:
            return {p, q, v, 1};
        case 4:
            return {t, p, v, 1};
        default:
            return {v, p, q, 1};
    }
}

engine::Color randomColor(float sMin, float sMax, float vMin, float vMax) {
    const float h = engine::Random::range(0.0f, 1.0f);
    const float s = engine::Random::range(sMin, sMax);
    const float v = engine::Random::range(vMin, vMax);
    return fromHsv(h, s, v);
}

}  // namespace

void GradientBackground::onEnable() {
    if (randomtop) topColor = randomColor(0, 1, 0.5f, 1);
    if (randombottom) bottomColor = randomColor(0.3f, 1, 0.3f, 0.7f);
    // Keeps the shift below within the 32 bits of the mask.
    gradientLayer = std::clamp(gradientLayer, 0, 31);
    engine::Camera* main = engine::Camera::main();
    if (!main) {
        engine::Log::error("Must attach GradientBackground script to the camera");
        return;
    }
    // Layer 7 gives 128.
    const int bit = 1 << gradientLayer;
    // Clears depth only, so the gradient drawn before stays in the picture.
    main->clearFlags = engine::CameraClearFlags::Depth;
    main->cullingMask &= ~bit;

    engine::World& w = world();
    engine::Object* camObject = w.createObject("Gradient Cam");
    auto* cam = camObject->addComponent<engine::Camera>();
    // The plane at distance 1 fills a 60-degree view exactly: this camera looks in perspective.
    cam->orthographic = false;
    cam->fieldOfView = 60;
    // A lower depth draws earlier, which puts the gradient behind.
    cam->depth = main->depth - 1;
    cam->cullingMask = bit;

    engine::Object* plane = w.createObject("Gradient Plane");
    auto* filter = plane->addComponent<engine::MeshFilter>();
    // 0.577 is the tangent of 30 degrees, half the view's angle, so the quad's top and bottom meet
    // the edges of the view. The width of 200 leaves room for wide screens. Top vertices come
    // first, to match the colours.
    filter->mesh.vertices = {{-100, 0.577f, 1}, {100, 0.577f, 1}, {-100, -0.577f, 1}, {100, -0.577f, 1}};
    filter->mesh.colors = {topColor, topColor, bottomColor, bottomColor};
    filter->mesh.triangles = {0, 1, 2, 1, 3, 2};
    auto material = std::make_shared<engine::Material>();
    material->shader = Shader;
    plane->addComponent<engine::MeshRenderer>()->setSharedMaterial(material);
    plane->layer = gradientLayer;

    camObject->tag = "FONDO_GRADIENTE";
    plane->tag = "FONDO_GRADIENTE";
    // Under the same parent with their local placement kept, camera and quad hold their distance
    // of 1 however this object moves.
    camObject->transform().setParent(&transform(), false);
    plane->transform().setParent(&transform(), false);
}

}  // namespace game
