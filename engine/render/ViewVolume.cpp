/*
 * Derives geometry from a camera's viewport conversion and keeps nothing between calls.
 * viewVolumePlanes builds on viewVolumeCorners and depends on its corner order, while
 * frustumCorners and screenPointToRay ask the camera directly.
 */
#include "engine/render/ViewVolume.h"

#include "engine/scene/Object.h"

namespace engine {

std::array<Vec3, 8> viewVolumeCorners(const Camera& cam) {
    static constexpr Vec2 kCorner[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::array<Vec3, 8> c;
    for (int i = 0; i < 4; ++i) {
        c[i] = cam.viewportToWorldPoint({kCorner[i].x, kCorner[i].y, cam.nearClipPlane});
        // Far corner i + 4 lies behind near corner i, a pairing the plane list below counts on.
        c[i + 4] = cam.viewportToWorldPoint({kCorner[i].x, kCorner[i].y, cam.farClipPlane});
    }
    return c;
}

std::array<Plane, 6> viewVolumePlanes(const Camera& cam) {
    const auto c = viewVolumeCorners(cam);
    Vec3 centre;
    // The mean of the eight corners lies strictly inside the volume, so its sign tells a plane's
    // inner side.
    for (const Vec3& p : c) centre += p / 8.0f;
    // Each side through three of its corners, turned so that the volume's centre is inside.
    auto side = [&](int a, int b, int d) {
        const Plane p = Plane::through(c[a], c[b], c[d]);
        return p.distanceToPoint(centre) >= 0 ? p : p.flipped();
    };
    // The right side, for example, takes near corners 1 and 2 and corner 5, the far partner of 1.
    return {side(0, 3, 4),   // left: near bottom-left, near top-left, far bottom-left
            side(1, 2, 5),   // right
            side(0, 1, 4),   // bottom
            side(3, 2, 7),   // top
            side(0, 1, 2),   // near
            side(4, 5, 6)};  // far
}

std::array<Vec3, 4> frustumCorners(const Camera& cam, Rect viewport, float distance) {
    const Transform& t = cam.transform();
    const Quat toCamera = t.rotation().inverse();
    // Undoes position and rotation but not scale, so lengths stay in scene units.
    auto at = [&](float x, float y) { return toCamera * (cam.viewportToWorldPoint({x, y, distance}) - t.position()); };
    return {at(viewport.x, viewport.y), at(viewport.x, viewport.yMax()), at(viewport.xMax(), viewport.yMax()),
            at(viewport.xMax(), viewport.y)};
}

Ray screenPointToRay(const Camera& cam, Vec2 screen) {
    const Vec3 v = cam.screenToViewportPoint({screen.x, screen.y, 0});
    const Vec3 nearPoint = cam.viewportToWorldPoint({v.x, v.y, cam.nearClipPlane});
    const Vec3 farPoint = cam.viewportToWorldPoint({v.x, v.y, cam.farClipPlane});
    return {nearPoint, normalized(farPoint - nearPoint)};
}

}  // namespace engine
