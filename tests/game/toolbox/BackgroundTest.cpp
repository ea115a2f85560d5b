// The scrolling background: the shared material's texture offset follows game time, wrapped.
#include <gtest/gtest.h>

#include <memory>

#include "engine/log.h"
#include "engine/render/Mesh.h"
#include "engine/scene/World.h"
#include "game/toolbox/Background.h"

using engine::Object;
using game::Background;

namespace {

// Frames of 1/64 s add up to whole and half seconds exactly, so 10 s is 10 s on the clock.
constexpr double kFrame = 1.0 / 64.0;

// Both quads get the same shared_ptr, so a change to the offset made through one renderer can be
// read through the other.
Object* quad(engine::World& w, const char* name, const std::shared_ptr<engine::Material>& m) {
    Object* o = w.createObject(name);
    o->addComponent<engine::MeshFilter>();
    o->addComponent<engine::MeshRenderer>()->setSharedMaterial(m);
    return o;
}

// Each case builds a fresh world and material, so no clock time or offset carries over from the
// case before.
TEST(Background, SharedOffsetFollowsGameTimeWrappedIntoOneTextureWidth) {
    struct Case {
        float speed;
        double seconds;
        float offset;
    };
    // Speed times seconds, less its whole part, gives the offset: 0.1 * 12.5 = 1.25 becomes 0.25,
    // and -0.1 * 2.5 = -0.25 becomes 0.75. The 10 s case lands on the seam, where a value left
    // just under 1 would fail.
    for (const Case k : {Case{0.1f, 2.5, 0.25f}, Case{0.1f, 10, 0}, Case{0.1f, 12.5, 0.25f}, Case{-0.1f, 2.5, 0.75f},
                         Case{0.7f, 2, 0.4f}, Case{0, 5, 0}}) {
        SCOPED_TRACE("speed " + std::to_string(k.speed) + " at " + std::to_string(k.seconds) + " s");
        engine::World w;
        auto shared = std::make_shared<engine::Material>();
        shared->mainTextureOffset = {0.5f, 0.5f};  // both parts are set: y goes back to 0
        quad(w, "Fondo", shared)->addComponent<Background>()->speed = k.speed;
        Object* other = quad(w, "Otro", shared);
        // The count comes out whole, as in 2.5 * 64 = 160 frames, so the cast drops nothing.
        for (int i = 0; i < static_cast<int>(k.seconds / kFrame); ++i) w.step(kFrame);
        ASSERT_DOUBLE_EQ(w.clock().time, k.seconds);
        EXPECT_NEAR(shared->mainTextureOffset.x, k.offset, 1e-5f);
        EXPECT_EQ(shared->mainTextureOffset.y, 0);
        EXPECT_EQ(other->getComponent<engine::MeshRenderer>()->sharedMaterial()->mainTextureOffset,
                  shared->mainTextureOffset)
            << "every user of the material scrolls with it";
    }
}

TEST(Background, OffsetStaysInsideOneWidth) {
    for (const double t : {0.0, 1e-12, -1e-12, 9.999999999, -3.25, 1e6 + 0.5})
        for (const float speed : {1.0f, -1.0f, 0.1f}) {
            // The tiny negative time tests rounding: 1 - 1e-12 is below 1 as a double but becomes
            // exactly 1 as a float, which the upper check refuses.
            const float s = Background::offsetAt(t, speed);
            EXPECT_GE(s, 0) << t << " s at " << speed;
            EXPECT_LT(s, 1) << t << " s at " << speed;
        }
    // Negative time wraps upwards: -3.25 lies 0.75 above -4.
    EXPECT_FLOAT_EQ(Background::offsetAt(-3.25, 1), 0.75f);
}

TEST(Background, WithoutARendererItSaysSoOnceAndChangesNothing) {
    engine::LogCapture log;
    engine::Log::setQuiet(true);
    engine::World w;
    Object* o = w.createObject("Fondo");
    o->addComponent<Background>();
    // Ten frames run so that a message repeated per frame would push the count past one.
    for (int i = 0; i < 10; ++i) w.step(kFrame);
    EXPECT_EQ(engine::Log::count("Error in Background.Start: Background: there is no MeshRenderer on 'Fondo'"), 1u);
    engine::Log::setQuiet(false);
}

}  // namespace
