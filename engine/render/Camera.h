#pragma once
// Cameras: what part of the scene the screen shows, and conversions between the screen
// (pixels, origin bottom left), the viewport (0..1) and the scene.
#include <vector>

#include "engine/math.h"
#include "engine/scene/Fields.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
std::span<const char* const> enumNames(CameraClearFlags);

class Camera : public Behaviour<Camera> {
public:
    static constexpr const char* kTypeName = "Camera";

    bool orthographic = true;
    float orthographicSize = 5;
    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;
    int cullingMask = -1;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.1f, 0.1f, 0.15f, 1};
    Rect rect{0, 0, 1, 1};  // viewport rectangle

    template <class V>
    static void fields(V& v) {
        v("orthographic", &Camera::orthographic);
        v("orthographicSize", &Camera::orthographicSize);
        v("fieldOfView", &Camera::fieldOfView);
        v("nearClipPlane", &Camera::nearClipPlane);
        v("farClipPlane", &Camera::farClipPlane);
        v("depth", &Camera::depth);
        v("cullingMask", &Camera::cullingMask);
        v("clearFlags", &Camera::clearFlags);
        v("backgroundColor", &Camera::backgroundColor);
        v("rect", &Camera::rect);
    }

    // The enabled camera tagged "MainCamera" (the first enabled), or nullptr.
    static Camera* main();
    // Every enabled camera, in the order they were enabled.
    static std::vector<Camera*> allCameras();

    void onEnable() override;
    void onDisable() override;

    float aspect() const;
    float pixelWidth() const;
    float pixelHeight() const;

    Vec3 worldToViewportPoint(Vec3 p) const;
    // worldToViewportPoint for many points in a row (the draw list projects every corner it
    // draws), with the camera's transform and the screen read once: the same results for as long
    // as neither changes.
    struct Projection {
        Vec3 position;
        Quat inverseRotation;
        bool orthographic = true;
        float width = 1, height = 1;    // orthographic: half the view's extent in scene units
        float tanHalf = 1, aspect = 1;  // perspective
        Vec3 toViewport(Vec3 p) const;
    };
    Projection projection() const;
    Vec3 viewportToWorldPoint(Vec3 v) const;  // v.z: distance in front of the camera
    Vec3 worldToScreenPoint(Vec3 p) const;
    Vec3 screenToWorldPoint(Vec3 s) const;
    Vec3 screenToViewportPoint(Vec3 s) const;
    Vec3 viewportToScreenPoint(Vec3 v) const;
};

}  // namespace engine
