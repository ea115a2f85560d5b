// The frame loop's time counts: what each step is charged, frame times and their spread, the
// presented frames, and the counts of a real world's frames.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Camera.h"
#include "engine/render/DrawListBuilder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/time/FrameStats.h"

using engine::FrameStats;
using Phase = FrameStats::Phase;

namespace {

// A clock the test moves by hand: wall and CPU time in milliseconds.
FrameStats::Stamp fakeNow;
FrameStats::Stamp fakeClock() {
    return fakeNow;
}
void at(double wallMs, double cpuMs) {
    fakeNow = {static_cast<std::int64_t>(wallMs * 1e6), static_cast<std::int64_t>(cpuMs * 1e6)};
}

class StatsOn {
public:
    explicit StatsOn(FrameStats::ClockSource clock = nullptr) {
        FrameStats::useClock(clock);
        FrameStats::enable(true);
    }
    ~StatsOn() {
        FrameStats::enable(false);
        FrameStats::useClock(nullptr);
    }
    StatsOn(const StatsOn&) = delete;
    StatsOn& operator=(const StatsOn&) = delete;
    FrameStats& stats() { return *FrameStats::active(); }
};

double ms(std::int64_t ns) {
    return static_cast<double>(ns) / 1e6;
}

}  // namespace

TEST(FrameStats, ChargesEachStepTheTimeSinceTheLastAndTakesANestedStepOutOfTheOneAroundIt) {
    StatsOn on(fakeClock);
    FrameStats& s = on.stats();
    // Frame 1: a 10 ms wait, 1 ms of updates, 5 ms of drawing of which 3 ms build the draw list,
    // 2 ms presenting (CPU: half of each, none of the wait).
    at(0, 0);
    s.beginFrame();
    at(10, 0);
    s.phase(Phase::Wait);
    at(11, 0.5);
    s.phase(Phase::Updates);
    at(12, 1);
    const FrameStats::Stamp buildStart = FrameStats::now();
    at(15, 2.5);
    s.nested(Phase::DrawList, buildStart);
    at(16, 3);
    s.phase(Phase::Painting);
    at(18, 4);
    s.phase(Phase::Presenting);
    s.endFrame();
    s.framePresented(true);
    // Frame 2: its wait ends 26 ms after frame 1's; 20 ms of painting, not presented.
    at(20, 4);
    s.beginFrame();
    at(36, 4);
    s.phase(Phase::Wait);
    at(56, 14);
    s.phase(Phase::Painting);
    s.endFrame();
    s.framePresented(false);

    EXPECT_EQ(s.frames(), 2);
    EXPECT_EQ(s.presented(), 1);
    EXPECT_DOUBLE_EQ(s.seconds(), 0.056);
    struct Want {
        Phase phase;
        double wall, cpu, wallMax, presentedWall;
    };
    const Want want[] = {
        {Phase::Wait, 26, 0, 16, 10},    {Phase::FixedSteps, 0, 0, 0, 0},  {Phase::Updates, 1, 0.5, 1, 1},
        {Phase::DrawList, 3, 1.5, 3, 3}, {Phase::Painting, 22, 11, 20, 2}, {Phase::Presenting, 2, 1, 2, 2},
    };
    for (const Want& w : want) {
        SCOPED_TRACE(FrameStats::name(w.phase));
        EXPECT_DOUBLE_EQ(ms(s.totals(w.phase).wall), w.wall);
        EXPECT_DOUBLE_EQ(ms(s.totals(w.phase).cpu), w.cpu);
        EXPECT_DOUBLE_EQ(ms(s.totals(w.phase).wallMax), w.wallMax);
        EXPECT_DOUBLE_EQ(ms(s.presentedTotals(w.phase).wall), w.presentedWall);
    }
    // One frame time (wait end to wait end), 26 ms: late by more than a display's turn.
    EXPECT_EQ(s.intervals(), 1);
    EXPECT_DOUBLE_EQ(s.intervalMax(), 26);
    EXPECT_DOUBLE_EQ(s.intervalQuantile(0.5), 26);
    EXPECT_EQ(s.intervalsOver(25), 1);
    // Work: 8 ms and 20 ms; only the second missed 16.7 ms, and it was not presented.
    EXPECT_DOUBLE_EQ(s.workMax(), 20);
    EXPECT_NEAR(s.workQuantile(0.5), 8.05, 1e-9) << "the upper edge of its 50 us bin";
    EXPECT_EQ(s.workOver(1000.0 / 60), 1);
    EXPECT_EQ(s.presentedWorkOver(1000.0 / 60), 0);
    EXPECT_DOUBLE_EQ(s.presentedWorkQuantile(0.99), 8) << "never above the longest seen";

    const std::string report = s.report();
    EXPECT_EQ(report.rfind("frame stats: 2 frames in 0.056 s, 35.7 frames/s, 1 presented (17.9/s)\n", 0), 0u) << report;
    EXPECT_NE(report.find("\nframe time ms: p50 26.00 p95 26.00 p99 26.00 max 26.00; 1 over 16.7 ms, 1 over 25.0 ms\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("\nwork ms: p50 8.05 p95 20.00 p99 20.00 max 20.00; 1 missed 16.7 ms\n"), std::string::npos)
        << report;

    // Counting again leaves nothing of the frames before, presents included.
    s.reset();
    EXPECT_EQ(s.frames(), 0);
    EXPECT_EQ(s.presented(), -1);
    EXPECT_EQ(s.intervals(), 0);
    EXPECT_EQ(s.totals(Phase::Painting).wall, 0);
    EXPECT_EQ(s.presentedTotals(Phase::Painting).wall, 0);
    // A mark outside a frame (the reset came mid-frame) is not charged.
    s.phase(Phase::Painting);
    s.endFrame();
    EXPECT_EQ(s.frames(), 0);
}

namespace {

// A window that draws nothing but builds the frame's draw list, as a painter would.
class ListBackend : public engine::Backend {
public:
    double beginFrame(engine::InputState&, engine::ScreenState& screen) override {
        screen.width = 90;
        screen.height = 160;
        return 1.0 / 60;
    }
    void draw(engine::World& w) override { engine::buildDrawList(w, 90, 160, list); }
    engine::DrawList list;
};

}  // namespace

TEST(FrameStats, AWorldsFramesAreCountedWithTheirDrawListOnlyWhenAskedFor) {
    engine::World w;
    engine::Object* cam = w.createObject("Main Camera");
    cam->transform().localPosition = {0, 0, -10};
    cam->addComponent<engine::Camera>();
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->image = std::make_shared<engine::Image>(4, 4);
    sprite->rect = {0, 0, 4, 4};
    for (int i = 0; i < 20; ++i) w.createObject("Block")->addComponent<engine::SpriteRenderer>()->sprite = sprite;
    ListBackend backend;

    ASSERT_EQ(FrameStats::active(), nullptr) << "off unless asked for";
    w.frame(backend);
    EXPECT_EQ(FrameStats::active(), nullptr);
    EXPECT_GT(backend.list.commands().size(), 1u) << "the frames draw something";

    StatsOn on;
    for (int i = 0; i < 5; ++i) w.frame(backend);
    FrameStats& s = on.stats();
    EXPECT_EQ(s.frames(), 5);
    EXPECT_EQ(s.intervals(), 4);
    EXPECT_EQ(s.presented(), -1) << "nobody said which frames were presented";
    EXPECT_GT(s.totals(Phase::DrawList).wall, 0);
    EXPECT_GE(s.totals(Phase::Painting).wall, 0) << "the draw list is taken out of the drawing around it";
    std::int64_t sum = 0;
    for (int p = 0; p < FrameStats::kPhases; ++p) sum += s.totals(static_cast<Phase>(p)).wall;
    EXPECT_GT(sum, 0);
    EXPECT_LE(static_cast<double>(sum), s.seconds() * 1e9) << "the steps lie within the frames";
    EXPECT_LE(s.intervalQuantile(0.5), s.intervalQuantile(0.95));
    EXPECT_LE(s.intervalQuantile(0.95), s.intervalQuantile(0.99));
    EXPECT_LE(s.intervalQuantile(0.99), s.intervalMax());
    EXPECT_GE(s.processCpuSeconds(), 0);
}
