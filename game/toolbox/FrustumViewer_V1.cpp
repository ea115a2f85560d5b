/*
 * Takes the six planes of a camera's view volume, intersects them three at a time to get eight
 * corners, and uses those for both the debug lines and the point lookup. Corners are worked out
 * afresh on each call, so nothing goes stale when the camera moves. Both users rely on the corner
 * order that CalculateCorners sets up.
 */
#include "game/toolbox/FrustumViewer_V1.h"

#include <cmath>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/render/DebugDraw.h"
#include "engine/render/ViewVolume.h"
#include "engine/time/Clock.h"

namespace game {

using engine::Vec3;

Vec3 FrustumViewer_V1::Plane3Intersect(const engine::Plane& p1, const engine::Plane& p2, const engine::Plane& p3) {
    const Vec3 n1 = p1.normal, n2 = p2.normal, n3 = p3.normal;
    // The triple product of the normals is 0 when they lie in one plane, as when two of the planes
    // are parallel.
    const float divisor = engine::dot(n1, engine::cross(n2, n3));
    if (std::abs(divisor) < 1e-12f) {
        engine::Log::error("FrustumViewer_V1: the planes have no single common point");
        return {};
    }
    // Holds for planes written as dot(normal, p) + distance = 0. With normals along x, y and z and
    // distances -2, -3 and -4 the divisor is 1 and the point is (2, 3, 4).
    return (engine::cross(n2, n3) * -p1.distance - engine::cross(n3, n1) * p2.distance -
            engine::cross(n1, n2) * p3.distance) /
           divisor;
}

FrustumViewer_V1::Corners FrustumViewer_V1::CalculateCorners(const engine::Camera& cam) {
    auto planes = engine::viewVolumePlanes(cam);
    // The sides must follow each other around the volume, so that each plane and the next one
    // share an edge. Left next to right would share none inside the view.
    std::swap(planes[1], planes[2]);  // left, bottom, right, top
    Corners c;
    for (int i = 0; i < 4; ++i) {
        // Index 4 is the near plane and 5 the far one. For i = 0 left meets bottom, giving
        // bottom-left; for i = 3 the modulo pairs top with left, giving top-left.
        c.nearCorners[i] = Plane3Intersect(planes[4], planes[i], planes[(i + 1) % 4]);
        c.farCorners[i] = Plane3Intersect(planes[5], planes[i], planes[(i + 1) % 4]);
    }
    return c;
}

Vec3 FrustumViewer_V1::GetPointFrustumCamera(const engine::Camera& lcam, int esquina, float posicion) {
    if (esquina < 0 || esquina > 5) return {};
    const Corners c = CalculateCorners(lcam);
    Vec3 a, b;
    if (esquina <= 3) {
        a = c.nearCorners[esquina];
        b = c.farCorners[esquina];
    } else if (esquina == 4) {
        // Corners 3 and 0 are the two on the left, 1 and 2 the two on the right.
        a = (c.nearCorners[3] + c.nearCorners[0]) * 0.5f;
        b = (c.farCorners[3] + c.farCorners[0]) * 0.5f;
    } else {
        a = (c.nearCorners[1] + c.nearCorners[2]) * 0.5f;
        b = (c.farCorners[1] + c.farCorners[2]) * 0.5f;
    }
    // A posicion of 0.25 lies a quarter of the way from near to far; values outside 0 to 1 stop at
    // the ends.
    return a + (b - a) * std::clamp(posicion, 0.0f, 1.0f);
}

void FrustumViewer_V1::onEnable() {
    engine::require(gameObject().getComponent<engine::Camera>(), "FrustumViewer_V1: no Camera on ", gameObject());
}

void FrustumViewer_V1::update() {
    if (const engine::Camera* cam = gameObject().getComponent<engine::Camera>()) DrawFrustum(*cam);
}

void FrustumViewer_V1::DrawFrustum(const engine::Camera& cam) {
    const Corners c = CalculateCorners(cam);
    const float dt = engine::Time::deltaTime();
    const engine::Color cyan{0, 1, 1, 1}, yellow{1, 0.92f, 0.016f, 1};
    for (int i = 0; i < 4; ++i) {
        const int next = (i + 1) % 4;
        engine::Debug::drawLine(c.nearCorners[i], c.nearCorners[next], engine::Color{1, 0, 0, 1}, dt);
        engine::Debug::drawLine(c.farCorners[i], c.farCorners[next], engine::Color{0, 0, 1, 1}, dt);
        engine::Debug::drawLine(c.nearCorners[i], c.farCorners[i], engine::Color{0, 1, 0, 1}, dt);
    }
    engine::Debug::drawLine((c.nearCorners[3] + c.nearCorners[0]) * 0.5f, (c.farCorners[3] + c.farCorners[0]) * 0.5f,
                            yellow, dt);
    engine::Debug::drawLine((c.nearCorners[1] + c.nearCorners[2]) * 0.5f, (c.farCorners[1] + c.farCorners[2]) * 0.5f,
                            cyan, dt);
}

}  // namespace game
