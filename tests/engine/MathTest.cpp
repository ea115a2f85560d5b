// Rotations that the camera and motion behaviours build from angles.
#include <gtest/gtest.h>

#include "engine/math.h"
#include "engine/scene/World.h"

namespace {

using engine::Quat;
using engine::Vec3;

void expectNear(Vec3 got, Vec3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(Quat, AxisAngleTurnsAboutTheAxisWhateverItsLength) {
    expectNear(Quat::axisAngle({0, 0, 5}, 90) * Vec3{1, 0, 0}, {0, 1, 0});
    expectNear(Quat::axisAngle({0, 1, 0}, 90) * Vec3{1, 0, 0}, {0, 0, -1});
    // A third of a turn about this diagonal carries x onto y; the axis has length sqrt(3), not 1.
    expectNear(Quat::axisAngle({1, 1, 1}, 120) * Vec3{1, 0, 0}, {0, 1, 0});
    // A zero axis has no direction to normalise, and the exact comparison accepts only identity
    // itself.
    EXPECT_EQ(Quat::axisAngle({0, 0, 0}, 45), Quat::identity()) << "no axis, no turn";
}

TEST(Quat, EulerAnglesComeBackFromATransform) {
    engine::World w;
    engine::Transform& t = w.createObject("Cam")->transform();
    // The last case turns about all three axes, so it fails if setting and reading disagree on
    // their order.
    for (Vec3 deg : {Vec3{49, 45, 0}, Vec3{26, 45, 0}, Vec3{10, 20, 30}}) {
        t.setLocalEulerAngles(deg);
        expectNear(t.eulerAngles(), deg);
    }
}

TEST(Lerpf, BlendsAndHoldsTToTheRange) {
    EXPECT_FLOAT_EQ(engine::lerpf(2, 4, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(engine::lerpf(2, 4, -1), 2);
    // Unclamped, t = 3 would give 4 + 3 * (2 - 4) = -2; held to 1 it stops at 2.
    EXPECT_FLOAT_EQ(engine::lerpf(4, 2, 3), 2);
}

}  // namespace
