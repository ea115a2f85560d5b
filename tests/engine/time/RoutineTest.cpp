/*
 * Checks when coroutine routines and delayed calls run, by stepping a world by hand and reading
 * what they wrote down. The coroutines of Host put frame numbers into marks or text into events; a
 * test starts them, steps the world a known number of times and compares the lists. A plain
 * world.step() advances 1/60 s, so the waits in seconds are turned into exact frame counts.
 * Starting a routine already runs it up to its first wait, which is why some lists are filled
 * before any step.
 */
#include <gtest/gtest.h>

#include "engine/log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"

using namespace engine;

namespace {

class Host : public Behaviour<Host> {
public:
    static constexpr const char* kTypeName = "Host";
    std::vector<unsigned long long> marks;  // frame numbers at which a step ran
    std::vector<std::string> events;

    Routine waitGame(double s) {
        marks.push_back(Time::frameCount());
        co_await Seconds(s);
        marks.push_back(Time::frameCount());
    }
    Routine waitReal(double s) {
        co_await RealSeconds(s);
        marks.push_back(Time::frameCount());
    }
    // Has no end of its own, so a test that finds it gone knows that a stop, a deactivation or the
    // loss of its owner ended it.
    Routine everyFrame() {
        while (true) {
            marks.push_back(Time::frameCount());
            co_await NextFrame{};
        }
    }
    Routine endOfFrame() {
        events.push_back("before");
        co_await EndOfFrame{};
        events.push_back("end of frame " + std::to_string(Time::frameCount()));
    }
    Routine child(std::string tag) {
        events.push_back(tag + " begins");
        co_await NextFrame{};
        events.push_back(tag + " ends");
    }
    Routine parent() {
        co_await child("a");
        events.push_back("parent goes on");
        co_await child("b");
    }
    // Waits once before it throws, so the exception comes up inside world.step() and not inside
    // startRoutine.
    Routine failing() {
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    // Adds a line in every step while the host is active; tests that compare events have to clear
    // or filter these lines.
    void lateUpdate() override { events.push_back("late " + std::to_string(Time::frameCount())); }
};

struct RoutineTest : ::testing::Test {
    World world;
    Host* host = world.createObject("host")->addComponent<Host>();
};

}  // namespace

TEST_F(RoutineTest, FirstStepRunsInsideStartAndGameSecondsCountFramesAt60Hz) {
    world.step();  // frame 1
    host->startRoutine("w", host->waitGame(0.5));
    ASSERT_EQ(host->marks, (std::vector<unsigned long long>{1}));
    for (int i = 0; i < 29; ++i) world.step();
    EXPECT_EQ(host->marks.size(), 1u) << "29 frames are 0.483 s";
    // The 30th step brings the wait to 30/60 = 0.5 s. Counted from frame 1, that is frame 31.
    world.step();
    EXPECT_EQ(host->marks, (std::vector<unsigned long long>{1, 31}));
    EXPECT_FALSE(host->isRoutineRunning("w"));
}

TEST_F(RoutineTest, ScaleZeroFreezesGameSecondsButNotUnscaledOnes) {
    host->startRoutine("g", host->waitGame(0.1));
    host->startRoutine("r", host->waitReal(0.1));
    // Set before the first step, so no game time at all passes for "g", while the 60 steps give
    // "r" a full second.
    world.clock().timeScale = 0;
    for (int i = 0; i < 60; ++i) world.step();
    EXPECT_TRUE(host->isRoutineRunning("g"));
    EXPECT_FALSE(host->isRoutineRunning("r"));
    EXPECT_EQ(host->marks.size(), 2u);  // start of g, end of r
    world.clock().timeScale = 1;
    // Six steps are 0.1 s, the whole wait of "g": the frozen second counted for nothing.
    for (int i = 0; i < 6; ++i) world.step();
    EXPECT_FALSE(host->isRoutineRunning("g"));
}

TEST_F(RoutineTest, GameTimeIsCappedByTheMaximumStep) {
    host->startRoutine("g", host->waitGame(1.0));
    world.step(5.0);  // a long stall counts as one maximum step of game time
    EXPECT_TRUE(host->isRoutineRunning("g"));
    EXPECT_NEAR(world.clock().time, world.clock().maximumDeltaTime, 1e-6);
    EXPECT_NEAR(world.clock().unscaledTime, 5.0, 1e-9);
}

TEST_F(RoutineTest, StopByNameAndOnDeactivation) {
    host->startRoutine("a", host->everyFrame());
    host->startRoutine("b", host->everyFrame());
    host->stopRoutine("a");
    EXPECT_FALSE(host->isRoutineRunning("a"));
    EXPECT_TRUE(host->isRoutineRunning("b"));
    host->gameObject().setActive(false);
    EXPECT_FALSE(host->isRoutineRunning("b"));
    // Two marks by now, the first step of each routine. The count must stay there, since neither
    // may run again.
    const auto before = host->marks.size();
    world.step();
    EXPECT_EQ(host->marks.size(), before);
    host->gameObject().setActive(true);
    EXPECT_FALSE(host->isRoutineRunning("b")) << "a stopped routine does not come back";
}

TEST_F(RoutineTest, DestroyedOwnerEndsItsRoutines) {
    host->startRoutine("a", host->everyFrame());
    // The host goes with its object, so the world is asked for its routine count instead.
    world.destroy(&host->gameObject());
    world.step();
    EXPECT_EQ(world.routineCount(), 0u);
}

TEST_F(RoutineTest, EndOfFrameResumesAfterLateUpdateInTheSameFrame) {
    world.step();
    // Drops the "late 1" line of the first step.
    host->events.clear();
    host->invoke("go", 0, [this] { host->startRoutine(host->endOfFrame()); });
    world.step();  // frame 2: the call runs at step 5, the routine resumes at step 9
    EXPECT_EQ(host->events, (std::vector<std::string>{"before", "late 2", "end of frame 2"}));
}

TEST_F(RoutineTest, AwaitingARoutineRunsItInPlace) {
    host->startRoutine(host->parent());
    EXPECT_EQ(host->events, (std::vector<std::string>{"a begins"}));
    world.step();
    world.step();
    world.step();
    // Takes out the lines of lateUpdate, leaving the order in which parent and children ran. The
    // two NextFrame waits fit within the three steps.
    std::erase_if(host->events, [](auto& e) { return e.rfind("late", 0) == 0; });
    EXPECT_EQ(host->events, (std::vector<std::string>{"a begins", "a ends", "parent goes on", "b begins", "b ends"}));
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithALogLine) {
    LogCapture cap;
    host->startRoutine("f", host->failing());
    world.step();
    EXPECT_FALSE(host->isRoutineRunning("f"));
    EXPECT_TRUE(Log::contains("Error in Host.routine f: boom"));
}

TEST_F(RoutineTest, ScheduledCallsRunOnceWhenDueAndCanBeCancelledByName) {
    int a = 0, b = 0;
    host->invoke("a", 0.1, [&] { ++a; });
    host->invoke("b", 0.1, [&] { ++b; });
    EXPECT_TRUE(host->isInvoking("b"));
    host->cancelInvoke("b");
    EXPECT_FALSE(host->isInvoking("b"));
    for (int i = 0; i < 5; ++i) world.step();
    EXPECT_EQ(a, 0) << "5 frames are 0.083 s";
    // The sixth step reaches 0.1 s, when the call is due. The 30 steps after it show that it does
    // not repeat and that the cancelled one stays away.
    world.step();
    EXPECT_EQ(a, 1);
    for (int i = 0; i < 30; ++i) world.step();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithALogLine) {
    // Capturing has to begin before the refused start, which reports itself in the log and not by
    // an exception.
    LogCapture cap;
    host->gameObject().setActive(false);
    host->startRoutine("x", host->everyFrame());
    EXPECT_FALSE(host->isRoutineRunning("x"));
    EXPECT_TRUE(Log::contains("Coroutine couldn't be started because the game object 'host' is inactive!"));
}
