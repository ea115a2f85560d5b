#pragma once
// What a camera sees as geometry: its view volume's corners and planes, the corners of a view
// rectangle at a distance, and the ray through a screen point. Everything is worked out from the
// camera's own viewport-to-scene conversion, so it holds for any projection the camera has.
#include <array>

#include "engine/geometry.h"
#include "engine/render/Camera.h"

namespace engine {

// Near corners 0..3 then far corners 4..7, each bottom-left, bottom-right, top-right, top-left.
std::array<Vec3, 8> viewVolumeCorners(const Camera& cam);
// Left, right, bottom, top, near, far; normals point into the volume.
std::array<Plane, 6> viewVolumePlanes(const Camera& cam);
// The corners of `viewport` (viewport units) at `distance` in front of the camera, in camera
// space (x right, y up, z forward): bottom-left, top-left, top-right, bottom-right.
std::array<Vec3, 4> frustumCorners(const Camera& cam, Rect viewport, float distance);
// From the near plane through the screen point (pixels), pointing away from the camera.
Ray screenPointToRay(const Camera& cam, Vec2 screen);

}  // namespace engine
