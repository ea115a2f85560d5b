// The showcase scene: it loads headless, runs without an error line, and its grid keeps every
// cell inside the view, apart from the others, at any screen shape.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameApp.h"
#include "app/showcase/ShowcaseGrid.h"
#include "engine/log.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/UI.h"
#include "tests/app/ProcessRunner.h"
#include "tests/app/TestDir.h"

namespace {

// The app is held by pointer so that a test can launch several times, each time with a new app and
// backend on the same data directory.
class Showcase : public ::testing::Test {
protected:
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("runestack-showcase-" + std::to_string(getpid()));
    std::unique_ptr<app::GameApp> app;
    headless::HeadlessBackend backend;
    engine::LogCapture log;

    void SetUp() override {
        std::filesystem::remove_all(dir);
        // The quiet flag belongs to the whole process, so TearDown switches it back for the tests
        // that follow.
        engine::Log::setQuiet(true);
    }
    void TearDown() override {
        // The app goes first, while its data directory still exists.
        app.reset();
        std::filesystem::remove_all(dir);
        engine::Log::setQuiet(false);
    }
    void launch(int w, int h) {
        // The old app is destroyed before the new one is built. Assigning the new one directly
        // would have both alive for a moment, and they share process-wide state such as the main
        // camera.
        app.reset();
        backend = headless::HeadlessBackend();
        app = std::make_unique<app::GameApp>();
        app::Options o;
        o.headless = true;
        o.showcase = true;
        o.seed = 3;
        o.dataDir = dir.string();
        // The options and the backend are given the same size, so that the app starts with the
        // screen its frames will report.
        o.screenWidth = w;
        o.screenHeight = h;
        backend.setScreen(w, h);
        std::string error;
        ASSERT_TRUE(app->start(o, &error)) << error;
    }
    static std::vector<std::string> errorLines() {
        std::vector<std::string> out;
        for (const std::string& l : engine::Log::captured())
            if (l.rfind("Error in ", 0) == 0) out.push_back(l);
        return out;
    }
};

TEST_F(Showcase, LoadsAndRunsWithoutAnError) {
    launch(540, 960);
    backend.run(app->world(), 300);
    // Comparing with an empty list, instead of asking whether it is empty, prints the offending
    // lines on failure.
    EXPECT_EQ(errorLines(), std::vector<std::string>{});
    const auto cells = app->world().findObjectsOfType<app::ShowcaseCell>(true);
    ASSERT_FALSE(cells.empty());
    for (const app::ShowcaseCell* c : cells) {
        ASSERT_TRUE(c->labelText) << c->gameObject().name;
        EXPECT_EQ(c->labelText->text, c->label);
    }
}

// Every cell lies inside the camera's view and no two cells overlap, for tall, square and wide
// screens, and the label is at least the grid's minimum height on screen when it fits the cell.
TEST_F(Showcase, GridFitsEveryScreenShape) {
    struct Shape {
        int w, h;
    };
    for (Shape s : {Shape{540, 960}, Shape{800, 800}, Shape{1600, 600}, Shape{300, 1400}}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        launch(s.w, s.h);
        // The cells are measured only after a few frames, once the grid has laid them out for this
        // screen.
        backend.run(app->world(), 3);
        engine::World& w = app->world();
        auto* grid = w.findObjectOfType<app::ShowcaseGrid>();
        ASSERT_NE(grid, nullptr);
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const auto cells = w.findObjectsOfType<app::ShowcaseCell>(true);
        const float half = grid->cellSize / 2;
        std::vector<engine::Rect> rects;
        for (const app::ShowcaseCell* c : cells) {
            const engine::Vec3 p = c->transform().position();
            // Two opposite corners of the cell in pixels. The half pixel in the checks below
            // absorbs rounding at the screen's edge.
            const engine::Vec3 lo = cam->worldToScreenPoint({p.x - half, p.y - half, 0});
            const engine::Vec3 hi = cam->worldToScreenPoint({p.x + half, p.y + half, 0});
            EXPECT_GE(lo.x, -0.5f);
            EXPECT_GE(lo.y, -0.5f);
            EXPECT_LE(hi.x, s.w + 0.5f);
            EXPECT_LE(hi.y, s.h + 0.5f);
            // Each cell is compared with those before it and stored afterwards, so every pair is
            // tested once. Neighbours may share an edge: with one ending at 100 and the next
            // starting there, 100 < 99.5 is false and they do not overlap.
            for (const engine::Rect& r : rects)
                EXPECT_FALSE(lo.x < r.xMax() - 0.5f && r.x < hi.x - 0.5f && lo.y < r.yMax() - 0.5f && r.y < hi.y - 0.5f)
                    << c->gameObject().name << " overlaps another cell";
            rects.push_back({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
            const engine::TextMesh& label = *c->labelText;
            const float pixelsPerUnit = (hi.y - lo.y) / grid->cellSize;
            const float emPixels = label.fontSize * label.characterSize * pixelsPerUnit;
            // The largest letter size at which the label fits the width, taking a letter as 0.55
            // of its size wide and 0.94 of the cell as usable. Ten letters in a cell of size 2
            // give 1.88 / 5.5, about 0.34.
            const float fitEm = 0.94f * grid->cellSize / (0.55f * static_cast<float>(label.text.size()));
            // The minimum is demanded only where it fits both the width and 0.12 of the cell's
            // height. A cell of size 2 drawn 180 pixels high has 90 pixels per unit, so a minimum
            // of 20 needs 0.22, below the limit of 0.24, and is checked.
            if (grid->labelPixels / pixelsPerUnit <= std::min(fitEm, grid->cellSize * 0.12f)) {
                EXPECT_GE(emPixels, grid->labelPixels - 0.01f) << c->label;
            }
        }
    }
}

// A cell added to the scene takes the next place, and the grid lays itself out again.
TEST_F(Showcase, ACellAddedLaterTakesTheNextPlace) {
    launch(540, 960);
    // The grid is laid out once without the extra cell, so the later frames have to notice the
    // addition.
    backend.run(app->world(), 2);
    engine::World& w = app->world();
    const std::size_t before = w.findObjectsOfType<app::ShowcaseCell>(true).size();
    engine::Object* extra = w.createObject("Extra");
    extra->addComponent<app::ShowcaseCell>()->label = "Extra";
    backend.run(app->world(), 2);
    const auto cells = w.findObjectsOfType<app::ShowcaseCell>(true);
    ASSERT_EQ(cells.size(), before + 1);
    // The checks below take the last cell as the new one, so its name is confirmed first.
    EXPECT_EQ(cells.back()->gameObject().name, "Extra");
    ASSERT_TRUE(cells.back()->labelText);
    if (before > 0) {
        EXPECT_NE(cells.back()->transform().position(), cells.front()->transform().position());
    }
}

TEST(ShowcaseBinary, RunsHeadless) {
    const std::string data =
        (std::filesystem::temp_directory_path() / ("runestack-showcase-bin-" + std::to_string(getpid()))).string();
    auto r = testutil::runProcess({RS_BINARY, "--showcase", "--headless", "--frames", "120", "--data-dir", data});
    // Removed before the checks, which need only the collected output.
    std::filesystem::remove_all(data);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("Error in "), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Every cell at work in a real window: across a few pictures each cell's inside differs from its
// empty frame in at least one. The window runs on a fixed step, so each picture shows the same
// moment of every demo on any machine.
TEST(WindowShowcase, EveryCellShowsItsDemoInTheWindow) {
#ifndef RS_HAVE_SDL
    // Skipping returns from the test, so the rest is still compiled in a build without a window
    // but does not run.
    GTEST_SKIP() << "this build has no window";
#endif
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    const testutil::TestDir files;
    const std::filesystem::path dir = files.path();
    // Demos move, and one may look empty at a given moment, so six pictures 25 frames apart give
    // each several chances.
    const std::vector<int> frames{100, 125, 150, 175, 200, 225};
    {
        // The block closes the script, and so flushes it, before the program is started to read
        // it.
        std::ofstream script(dir / "script.txt");
        for (int f : frames)
            script << f << " screenshot " << (dir / ("showcase-" + std::to_string(f) + ".png")).string() << "\n";
        // The run ends one frame after the last picture, at 226.
        script << frames.back() + 1 << " quit\n";
    }
    auto r =
        testutil::runProcess({RS_BINARY, "--showcase", "--software-renderer", "--fixed-step", "--fast", "--data-dir",
                              (dir / "data").string(), "--input-script", (dir / "script.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("Error in "), std::string::npos) << r.err;
    std::string error;
    std::vector<engine::Image> pictures;
    for (int f : frames) {
        auto img = engine::readPng(dir / ("showcase-" + std::to_string(f) + ".png"), &error);
        ASSERT_TRUE(img) << error;
        pictures.push_back(std::move(*img));
    }

    // Where the cells are on a 540 x 960 screen, from the same scene run headless.
    app::GameApp layout;
    app::Options o;
    o.headless = true;
    o.showcase = true;
    o.dataDir = (dir / "data").string();
    ASSERT_TRUE(layout.start(o, &error)) << error;
    headless::HeadlessBackend backend;
    // Set before the first frame, so that the grid is laid out for the size of the pictures.
    backend.setScreen(540, 960);
    backend.run(layout.world(), 2);
    const engine::Camera* cam = engine::Camera::main();
    const float half = layout.world().findObjectOfType<app::ShowcaseGrid>()->cellSize / 2;
    for (const app::ShowcaseCell* c : layout.world().findObjectsOfType<app::ShowcaseCell>(true)) {
        const engine::Vec3 p = c->transform().position();
        // The inside below the label, away from the rounded corners.
        const engine::Vec3 lo = cam->worldToScreenPoint({p.x - half * 0.8f, p.y - half * 0.8f, 0});
        const engine::Vec3 hi = cam->worldToScreenPoint({p.x + half * 0.8f, p.y + half * 0.65f, 0});
        int most = 0;
        for (const engine::Image& img : pictures) {
            // The cell's background colour, taken just inside the lower left corner of the area.
            // Screen y grows upwards and picture rows grow downwards, so lo.y 100 becomes row 960
            // - 100 - 2 = 858.
            const engine::Color frame = img.pixel(static_cast<int>(lo.x) + 2, 960 - static_cast<int>(lo.y) - 2);
            int busy = 0;
            // The flip also swaps the ends: with lo.y 100 and hi.y 245 the rows run from 715 to
            // 859.
            for (int y = 960 - static_cast<int>(hi.y); y < 960 - static_cast<int>(lo.y); ++y)
                for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
                    const engine::Color k = img.pixel(x, y);
                    // The comparison is added as 0 or 1, so busy counts pixels. A difference of
                    // 0.1 in all three channels sums to 0.3 and counts; 0.08 in each sums to 0.24
                    // and does not.
                    busy += std::abs(k.r - frame.r) + std::abs(k.g - frame.g) + std::abs(k.b - frame.b) > 0.25f;
                }
            most = std::max(most, busy);
        }
        // The busiest picture decides, so a demo may be blank in the others; a few stray pixels
        // are not enough.
        EXPECT_GT(most, 40) << c->label << ": pixels of its demo";
    }
}

}  // namespace
