// The showcase's toolbox cells answer the pointer as a player would use them.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GameApp.h"
#include "app/showcase/ShowcaseHelpers.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "game/toolbox/ManagerNiveles.h"

namespace {

// Starts the app headless in showcase mode, plays pointer gestures through the backend, and reads
// the results back from components in the app's world. Each gesture is aimed by projecting an
// object's current position through the main camera, then frames are run so that the world can
// react before anything is checked. All the gestures share one world, so each press is released
// before the next begins.
TEST(ShowcaseToolbox, TheNextButtonStepsTheLevelsAndTheBoxIsDragged) {
    // The process id keeps two runs at the same time out of each other's data.
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-showcase-tb-" + std::to_string(getpid()));
    engine::Log::setQuiet(true);
    headless::HeadlessBackend backend;
    auto app = std::make_unique<app::GameApp>();
    app::Options o;
    o.headless = true;
    o.showcase = true;
    o.seed = 3;
    o.dataDir = dir.string();
    o.screenWidth = 1280;
    o.screenHeight = 720;
    backend.setScreen(1280, 720);
    std::string error;
    ASSERT_TRUE(app->start(o, &error)) << error;
    engine::World& w = app->world();
    backend.run(w, 5);
    auto screenOf = [&](const char* path) {
        engine::Object* obj = w.find(path);
        EXPECT_NE(obj, nullptr) << path;
        const engine::Vec3 s = engine::Camera::main()->worldToScreenPoint(obj->transform().position());
        return engine::Vec2{s.x, s.y};
    };
    auto* niveles = w.find("Niveles/Levels")->getComponent<game::ManagerNiveles>();
    // The third press expects 0 after 2, so the wrap past the last level is covered too.
    for (int expected : {1, 2, 0}) {
        const engine::Vec2 at = screenOf("Niveles/Next");
        backend.mouseDown(at);
        backend.run(w, 2);
        backend.mouseUp(at);
        backend.run(w, 2);
        EXPECT_EQ(niveles->nivelActual, expected);
        EXPECT_TRUE(w.find("Niveles/Levels")->transform().child(expected).object().activeSelf());
    }

    const engine::Vec2 box = screenOf("Drag/Box");
    backend.mouseDown(box);
    backend.run(w, 1);
    backend.mouseMove(box + engine::Vec2{60, 0});
    backend.run(w, 1);
    // Projected afresh, since `box` still holds where the drag began.
    const engine::Vec2 moved = screenOf("Drag/Box");
    EXPECT_NEAR(moved.x, box.x + 60, 1.0f);
    backend.mouseUp(box + engine::Vec2{60, 0});
    backend.run(w, 1);

    // A drag up on the tilt pad tilts the stand-in camera one degree a frame down to the lower
    // snap; the showcase's own camera, which CameraDrag acts on during the drag, stays put.
    engine::Transform& main = engine::Camera::main()->transform();
    // Copies taken before the drag; `main` is a reference and reads the live transform afterwards.
    const engine::Vec3 mainAt = main.position();
    const engine::Quat mainTurn = main.rotation();
    auto* loan = w.find("TiltCell/Pad")->getComponent<app::ShowcaseCameraLoan>();
    ASSERT_NE(loan, nullptr);
    EXPECT_NEAR(loan->standInAngles.x, 37, 1e-3f);
    const engine::Vec2 pad = screenOf("TiltCell/Pad");
    backend.mouseDown(pad);
    backend.run(w, 1);
    backend.mouseMove(pad + engine::Vec2{0, 720 * 0.1f});  // up by a tenth of the screen
    // Three frames at one degree each: 37 - 3 = 34.
    backend.run(w, 3);
    EXPECT_NEAR(loan->standInAngles.x, 34, 0.01f);
    EXPECT_NEAR(loan->standInPosition.y, 11.1f - 1.2f, 1e-3f);
    // Unstopped, twenty more frames would reach 34 - 20 = 14, so staying at 25 or above shows the
    // snap holding.
    backend.run(w, 20);
    EXPECT_GE(loan->standInAngles.x, 25);
    EXPECT_LT(loan->standInAngles.x, 50);
    backend.mouseUp(pad + engine::Vec2{0, 720 * 0.1f});
    backend.run(w, 1);
    EXPECT_EQ(main.position(), mainAt);
    EXPECT_EQ(main.rotation(), mainTurn);
    // The app is destroyed while its data folder still exists and the log is still quiet.
    app.reset();
    std::filesystem::remove_all(dir);
    engine::Log::setQuiet(false);
}

}  // namespace
