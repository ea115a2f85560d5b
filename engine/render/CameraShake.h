#pragma once
// Shakes a camera about its place on unscaled time (it runs on while the game is paused).
// The offset exists only while the frame is drawn: it is added after the frame's work (in the
// after-frame hook) and taken off at the end of the frame, so game code, input conversions and
// camera moves always see the camera where it really stands, a move during a shake is kept,
// and when the shake ends the camera is exactly where it was put.
#include <random>

#include "engine/scene/Fields.h"

namespace engine {

class CameraShake : public Behaviour<CameraShake> {
public:
    static constexpr const char* kTypeName = "CameraShake";

    float shakeDuration = 0;   // unscaled seconds of shaking left; a scene may start one this way
    float shakeAmount = 0.7f;  // the largest offset, in scene units

    template <class V>
    static void fields(V& v) {
        v("shakeDuration", &CameraShake::shakeDuration);
        v("shakeAmount", &CameraShake::shakeAmount);
    }

    // Shakes the main camera for `duration` seconds by up to `amount`, adding this component to
    // it when it has none (it then starts shaking from the next frame). nullptr without a main
    // camera. A shake while shaking starts over with the new values.
    static CameraShake* shake(float duration, float amount);
    void begin(float duration, float amount);
    bool shaking() const { return shakeDuration > 0; }

    void lateUpdate() override;
    void onDisable() override;

private:
    Routine restoreAtEndOfFrame();
    void restore();

    bool applied_ = false;
    Vec3 rest_;                   // the place as the frame's work left it
    Vec3 shown_;                  // the place drawn, with the offset
    std::minstd_rand random_{7};  // its own stream: the game's seeded random stays untouched
};

}  // namespace engine
