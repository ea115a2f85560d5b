/*
 * Converts points between the scene, a camera's viewport and screen pixels, and keeps the
 * process-wide list of enabled cameras that main() and allCameras() search. World to screen goes
 * through the viewport: the inverse rotation turns the offset from the camera into local axes, the
 * view's extent scales it, and rect places the result on the screen. Screen to world runs the same
 * steps backwards. Enabling appends to the list, so its order is the order of enabling.
 */
#include "engine/render/Camera.h"

#include <array>

#include "engine/scene/World.h"

namespace engine {

std::span<const char* const> enumNames(CameraClearFlags) {
    static constexpr std::array<const char*, 4> n{"Skybox", "SolidColor", "Depth", "Nothing"};
    return n;
}

namespace {
// Enabled cameras, kept as they are enabled and disabled, so finding the main camera every
// frame does not walk the scene. Weak handles: a camera of a world that is gone reads empty.
std::vector<Ref<Camera>>& enabledCameras() {
    static std::vector<Ref<Camera>> list;
    return list;
}
}  // namespace

void Camera::onEnable() {
    enabledCameras().emplace_back(this);
}

void Camera::onDisable() {
    auto& list = enabledCameras();
    std::erase_if(list, [this](const Ref<Camera>& r) { return r.get() == this || !r; });
}

std::vector<Camera*> Camera::allCameras() {
    auto& list = enabledCameras();
    std::erase_if(list, [](const Ref<Camera>& r) { return !r; });
    std::vector<Camera*> out;
    for (auto& r : list) out.push_back(r.get());
    return out;
}

Camera* Camera::main() {
    auto& list = enabledCameras();
    for (auto& r : list)
        if (Camera* c = r.get(); c && c->gameObject().compareTag("MainCamera")) return c;
    return nullptr;
}

float Camera::pixelWidth() const {
    return static_cast<float>(Screen::width()) * rect.width;
}
float Camera::pixelHeight() const {
    return static_cast<float>(Screen::height()) * rect.height;
}
float Camera::aspect() const {
    const float h = pixelHeight();
    // A viewport of no height counts as square, which avoids dividing by zero.
    return h > 0 ? pixelWidth() / h : 1.0f;
}

Camera::Projection Camera::projection() const {
    const Transform& t = transform();
    Projection v;
    v.position = t.position();
    v.inverseRotation = t.rotation().inverse();
    v.orthographic = orthographic;
    v.aspect = aspect();
    v.height = orthographicSize;
    v.width = orthographicSize * v.aspect;
    if (!orthographic) v.tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    return v;
}

Vec3 Camera::Projection::toViewport(Vec3 p) const {
    const Vec3 local = inverseRotation * (p - position);
    if (orthographic) return {0.5f + local.x / (2 * width), 0.5f + local.y / (2 * height), local.z};
    // A depth of exactly 0 is nudged so the division stays finite, while the returned z keeps the
    // real depth. With tanHalf and aspect both 1, local (5, 0, 10) gives x = 0.5 + 5 / 10 * 0.5 =
    // 0.75.
    const float z = local.z != 0 ? local.z : 1e-6f;
    return {0.5f + local.x / (z * tanHalf * aspect) * 0.5f, 0.5f + local.y / (z * tanHalf) * 0.5f, local.z};
}

Vec3 Camera::worldToViewportPoint(Vec3 p) const {
    return projection().toViewport(p);
}

Vec3 Camera::viewportToWorldPoint(Vec3 v) const {
    const Transform& t = transform();
    Vec3 local;
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        local = {(v.x - 0.5f) * 2 * w, (v.y - 0.5f) * 2 * h, v.z};
    } else {
        const float tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
        // The inverse of toViewport: x = 0.75 at distance 10 gives 0.25 * 2 * 10 = 5 when tanHalf
        // and aspect are 1. At v.z = 0 every point falls on the camera's position.
        local = {(v.x - 0.5f) * 2 * v.z * tanHalf * aspect(), (v.y - 0.5f) * 2 * v.z * tanHalf, v.z};
    }
    return t.position() + t.rotation() * local;
}

Vec3 Camera::screenToViewportPoint(Vec3 s) const {
    const float w = pixelWidth(), h = pixelHeight();
    // With rect.x and rect.width 0.5 on an 800 pixel wide screen, pixel 600 gives (600 - 400) /
    // 400 = 0.5.
    return {w > 0 ? (s.x - rect.x * Screen::width()) / w : 0, h > 0 ? (s.y - rect.y * Screen::height()) / h : 0, s.z};
}

Vec3 Camera::viewportToScreenPoint(Vec3 v) const {
    return {rect.x * Screen::width() + v.x * pixelWidth(), rect.y * Screen::height() + v.y * pixelHeight(), v.z};
}

Vec3 Camera::worldToScreenPoint(Vec3 p) const {
    return viewportToScreenPoint(worldToViewportPoint(p));
}
Vec3 Camera::screenToWorldPoint(Vec3 s) const {
    return viewportToWorldPoint(screenToViewportPoint(s));
}

}  // namespace engine
