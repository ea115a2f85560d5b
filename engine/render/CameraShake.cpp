#include "engine/render/CameraShake.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace engine {

CameraShake* CameraShake::shake(float duration, float amount) {
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    CameraShake* s = camera->gameObject().getComponent<CameraShake>();
    if (!s) s = camera->gameObject().addComponent<CameraShake>();
    s->begin(duration, amount);
    return s;
}

void CameraShake::begin(float duration, float amount) {
    shakeDuration = duration;
    shakeAmount = amount;
}

void CameraShake::lateUpdate() {
    if (shakeDuration <= 0) return;
    // A point in the disc of radius shakeAmount, across the view (depth would zoom a
    // perspective camera).
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    float x, y;
    do {
        x = unit(random_);
        y = unit(random_);
    } while (x * x + y * y > 1.0f);
    Transform& t = transform();
    rest_ = t.localPosition;
    t.localPosition = rest_ + Vec3{x * shakeAmount, y * shakeAmount, 0};
    shown_ = t.localPosition;
    applied_ = true;
    startRoutine("CameraShakeRestore", restoreAtEndOfFrame());
    shakeDuration -= Time::unscaledDeltaTime();
}

Routine CameraShake::restoreAtEndOfFrame() {
    co_await EndOfFrame();
    restore();
}

void CameraShake::restore() {
    if (!applied_) return;
    applied_ = false;
    // Something that placed the camera after the offset was added has the last word.
    if (transform().localPosition == shown_) transform().localPosition = rest_;
}

void CameraShake::onDisable() {
    restore();
}

}  // namespace engine
