#pragma once
// The corners of a camera's view volume, worked out by intersecting its planes, and points along
// its side edges. On an object with a Camera it draws that camera's view volume as debug lines
// every frame (seen with the debug overlay on).
#include <array>

#include "engine/geometry.h"
#include "engine/render/Camera.h"
#include "engine/scene/Fields.h"

namespace game {

class FrustumViewer_V1 : public engine::Behaviour<FrustumViewer_V1> {
public:
    static constexpr const char* kTypeName = "FrustumViewer_V1";

    struct Corners {
        std::array<engine::Vec3, 4> nearCorners;  // bottom-left, bottom-right, top-right, top-left
        std::array<engine::Vec3, 4> farCorners;
    };

    // A point on a side edge of lcam's view volume: esquina 0..3 the corner edges, 4 the middle
    // of the left side, 5 of the right; posicion 0 on the near plane, 1 on the far (clamped).
    // Any other esquina gives (0, 0, 0).
    static engine::Vec3 GetPointFrustumCamera(const engine::Camera& lcam, int esquina, float posicion);
    static Corners CalculateCorners(const engine::Camera& cam);
    // The common point of three planes; planes without a single common point give (0, 0, 0)
    // and a log line rather than a division by zero.
    static engine::Vec3 Plane3Intersect(const engine::Plane& p1, const engine::Plane& p2, const engine::Plane& p3);

    void onEnable() override;
    void update() override;

private:
    // Near edges red, far edges blue, side edges green, the middle of the left side yellow and of
    // the right side cyan; each line lasts this frame.
    static void DrawFrustum(const engine::Camera& cam);
};

}  // namespace game
