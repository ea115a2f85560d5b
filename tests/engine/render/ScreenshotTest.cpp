/*
 * Runs a small world on a headless backend and checks what a capture request yields: a PNG in the
 * world's data directory, an image handed to a callback, or one log line for a failure. The
 * fixture gives each test its own folder and a camera that sees nothing but its flat background,
 * so the expected picture is a single colour. A file name left in the Snapper is taken up by its
 * next update, and the file is written on a worker thread. Tests therefore run frames first, then
 * wait for the writes, and only then look at the folder or the log.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"
#include "platform/headless/HeadlessBackend.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Asks for a screenshot in its per-frame hook when told to.
class Snapper : public Behaviour<Snapper> {
public:
    static constexpr const char* kTypeName = "Snapper";
    std::string name;
    int framesSeen = 0;
    void update() override {
        ++framesSeen;
        // The exchange empties the name as it is read, so one request gives one capture however
        // many frames follow; the failure test runs three frames and expects one line.
        if (!name.empty()) Screenshot::capture(std::exchange(name, std::string()));
    }
};

struct ScreenshotTest : ::testing::Test {
    World w;
    headless::HeadlessBackend backend;
    Snapper* snapper = nullptr;
    fs::path dir;
    const Color background = Color::rgb8(200, 40, 10);

    void SetUp() override {
        // The test's and the process's own: builds of other checkouts run this test at the same time.
        dir = fs::temp_directory_path() /
              ("rs-shot-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
               std::to_string(::getpid()));
        // Process ids are reused, so a folder left by an earlier run could otherwise spoil the
        // file count below.
        fs::remove_all(dir);
        fs::create_directories(dir);
        w.setDataDirectory(dir);
        backend.setScreen(24, 16);
        Object* cam = w.createObject("Main Camera");
        cam->tag = "MainCamera";
        cam->addComponent<Camera>()->backgroundColor = background;
        snapper = w.createObject("Snapper")->addComponent<Snapper>();
        // One frame has already run when a test body starts, so frame counts are compared with a
        // saved value.
        backend.run(w, 1);
    }
    void TearDown() override {
        Screenshot::waitForWrites();  // no file is being written into the folder
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(ScreenshotTest, WritesThePngOfTheDrawnFrameAtTheEndOfTheFrame) {
    snapper->name = "imagen.png";
    backend.run(w, 1);
    Screenshot::waitForWrites();  // written on the worker thread
    std::string error;
    auto img = readPng(dir / "imagen.png", &error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, 24);
    EXPECT_EQ(img->height, 16);
    for (int y = 0; y < img->height; ++y)
        for (int x = 0; x < img->width; ++x) ASSERT_EQ(img->pixel(x, y), background) << x << "," << y;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "no temporary file left";
}

TEST_F(ScreenshotTest, ACaptureHandsTheOpaqueScreenToTheCallback) {
    // Half alpha here would reach the picture as about 128 if the camera's colour were copied with
    // its alpha.
    w.find("Main Camera")->getComponent<Camera>()->backgroundColor = {0, 1, 0, 0.5f};
    int calls = 0;
    Screenshot::captureTexture([&](const Image& img) {
        ++calls;
        EXPECT_EQ(img.width, 24);
        EXPECT_EQ(img.height, 16);
        EXPECT_EQ(img.rgba[3], 255) << "the screen has no alpha";
    });
    // The second frame shows that a request is served once and not repeated.
    backend.run(w, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(ScreenshotTest, AFailedWriteLogsOneLineAndTheGameGoesOn) {
    const fs::path file = dir / "not-a-dir";
    // The temporary stream closes at the end of this statement, leaving a regular file; no path
    // below it can be opened, whatever the user's permissions.
    std::ofstream(file) << "x";
    w.setDataDirectory(file);
    LogCapture log;
    snapper->name = "imagen.png";
    const int before = snapper->framesSeen;
    backend.run(w, 3);
    Screenshot::waitForWrites();  // the write failed on the worker; the line is logged here
    ASSERT_EQ(log.lines().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(log.lines()[0].rfind("Screenshot \"imagen.png\" not saved: ", 0), 0u) << log.lines()[0];
    EXPECT_NE(log.lines()[0].find(file.string()), std::string::npos) << log.lines()[0];
    EXPECT_EQ(snapper->framesSeen, before + 3);

    Log::clearCapture();
    // No wait for writes follows, so refused names must be logged by the end of the frame, in the
    // order asked.
    Screenshot::capture("../escape.png");
    Screenshot::capture("/tmp/abs.png");
    backend.run(w, 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Screenshot \"../escape.png\" not saved: not a plain file name in the data directory",
                               "Screenshot \"/tmp/abs.png\" not saved: not a plain file name in the data directory"}));
}
