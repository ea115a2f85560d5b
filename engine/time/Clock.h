#pragma once
// The two clocks of a frame. Game time is the frame step capped by maximumDeltaTime and
// multiplied by timeScale (0 freezes it); unscaled time is the plain step.
namespace engine {

struct Clock {
    unsigned long long frameCount = 0;
    double time = 0;          // game seconds since start
    double unscaledTime = 0;  // real (or fixed) seconds since start
    float deltaTime = 0;      // game step of this frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f;
    float fixedDeltaTime = 0.02f;
    double fixedTime = 0;  // game time reached by the physics steps
};

// The current world's clock (read-only for game code, except the scale).
namespace Time {
const Clock& clock();
inline float deltaTime() {
    return clock().deltaTime;
}
inline float unscaledDeltaTime() {
    return clock().unscaledDeltaTime;
}
inline double time() {
    return clock().time;
}
inline double unscaledTime() {
    return clock().unscaledTime;
}
inline unsigned long long frameCount() {
    return clock().frameCount;
}
inline float maximumDeltaTime() {
    return clock().maximumDeltaTime;
}
inline float fixedDeltaTime() {
    return clock().fixedDeltaTime;
}
inline float timeScale() {
    return clock().timeScale;
}
void setTimeScale(float s);
void setMaximumDeltaTime(float s);
}  // namespace Time

}  // namespace engine
