/*
 * Checks that a camera shake shows only in drawn frames and leaves the camera's own position
 * untouched between them. Recording notes the camera's place during draw(), while the tests read
 * the transform after run() returns; comparing the two separates the shake from the real position.
 * Drift adds a genuine movement that the shake must not swallow.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/scene/World.h"
#include "platform/headless/HeadlessBackend.h"

using namespace engine;

namespace {

// Notes where the main camera stands when each frame is drawn.
class Recording : public headless::HeadlessBackend {
public:
    std::vector<Vec3> drawnAt;
    void draw(World& w) override {
        // Camera::main() is used without a check, so a main camera must exist in whichever frame
        // is drawn.
        HeadlessBackend::draw(w);
        drawnAt.push_back(Camera::main()->transform().localPosition);
    }
};

// Moves its object a little to the right every frame, as a camera move would.
class Drift : public Behaviour<Drift> {
public:
    static constexpr const char* kTypeName = "Drift";
    void update() override { transform().localPosition.x += 0.25f; }
};

// The camera runs one frame at rest before a test begins. That frame is recorded too, so tests
// that go through drawnAt by index clear it first.
struct CameraShakeTest : ::testing::Test {
    World w;
    Recording backend;
    Object* cam = nullptr;
    const Vec3 rest{1.5f, -2.25f, -10};

    void SetUp() override {
        cam = w.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->addComponent<Camera>();
        cam->transform().localPosition = rest;
        backend.run(w, 1);
    }
    float offset(std::size_t frame, Vec3 from) const {
        const Vec3 d = backend.drawnAt.at(frame) - from;
        return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
};

}  // namespace

TEST_F(CameraShakeTest, ShakesOnUnscaledTimeAndPutsTheCameraBackExactly) {
    Time::setTimeScale(0);  // paused: the shake runs on
    ASSERT_NE(CameraShake::shake(0.4f, 0.2f), nullptr);
    backend.drawnAt.clear();
    backend.run(w, 40);  // the component starts next frame, then 24 frames of 1/60 s
    int shaken = 0;
    for (std::size_t i = 0; i < backend.drawnAt.size(); ++i) {
        const float d = offset(i, rest);
        EXPECT_LE(d, 0.2f + 1e-6f);
        EXPECT_EQ(backend.drawnAt[i].z, rest.z);
        if (d > 0) ++shaken;
    }
    // 0.4 s are 24 frames. The range leaves room for rounding at the end and for a frame whose
    // offset happens to be zero.
    EXPECT_GE(shaken, 20);
    EXPECT_LE(shaken, 25);
    EXPECT_EQ(backend.drawnAt.back(), rest);
    EXPECT_EQ(cam->transform().localPosition, rest) << "between frames the camera is always at its place";
    Time::setTimeScale(1);
}

TEST_F(CameraShakeTest, ShakingAgainWhileShakingDoesNotDrift) {
    for (int i = 0; i < 10; ++i) {
        // 0.1 s are 6 frames and only 3 run before the next call, so each new shake begins during
        // the last one. Taking the shaken place as the resting place would add up over ten rounds.
        CameraShake::shake(0.1f, 0.5f);
        backend.run(w, 3);
        EXPECT_EQ(cam->transform().localPosition, rest);
    }
    backend.run(w, 10);
    EXPECT_EQ(backend.drawnAt.back(), rest);
}

TEST_F(CameraShakeTest, AMoveDuringTheShakeIsKept) {
    cam->addComponent<Drift>();
    CameraShake::shake(0.2f, 0.1f);
    backend.drawnAt.clear();
    // The shake lasts 12 of these 20 frames, so the last ones show the plain movement: 20 * 0.25 =
    // 5 to the right, ending at x 6.5.
    backend.run(w, 20);
    const Vec3 moved = cam->transform().localPosition;
    EXPECT_FLOAT_EQ(moved.x, rest.x + 0.25f * 20);
    EXPECT_EQ(moved.y, rest.y);
    // Each drawn frame is the moved place plus at most the amount.
    for (std::size_t i = 0; i < backend.drawnAt.size(); ++i)
        EXPECT_LE(offset(i, {rest.x + 0.25f * static_cast<float>(i + 1), rest.y, rest.z}), 0.1f + 1e-5f);
}

TEST_F(CameraShakeTest, DeactivatingTheCameraMidShakeLeavesItInPlace) {
    auto* s = CameraShake::shake(1, 0.3f);
    // Five frames of a shake lasting 60 leave it well under way. Deactivation must restore the
    // position itself, as no later frame is run to do so.
    backend.run(w, 5);
    ASSERT_TRUE(s->shaking());
    cam->setActive(false);
    EXPECT_EQ(cam->transform().localPosition, rest);
    World empty;
    EXPECT_EQ(CameraShake::shake(1, 1), nullptr) << "no main camera: nothing to shake";
}
