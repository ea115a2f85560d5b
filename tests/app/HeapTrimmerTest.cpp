#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "app/HeapTrimmer.h"

namespace {

using namespace std::chrono_literals;

TEST(HeapTrimmer, TrimsAgainAndAgainAndStopsWithoutWaitingForThePeriod) {
    std::mutex m;
    std::condition_variable cv;
    int calls = 0;
    {
        app::HeapTrimmer trimmer(1ms, [&] {
            std::lock_guard lock(m);
            ++calls;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        // A generous bound: the machine may be loaded; three calls show it repeats.
        ASSERT_TRUE(cv.wait_for(lock, 30s, [&] { return calls >= 3; }));
    }
    const int after = calls;
    const auto t0 = std::chrono::steady_clock::now();
    {
        // An hour's period: destroying it must not wait for the hour, nor trim on the way out.
        app::HeapTrimmer idle(std::chrono::hours(1), [&] { ++calls; });
    }
    EXPECT_LT(std::chrono::steady_clock::now() - t0, 30s);
    EXPECT_EQ(calls, after) << "no call after the first trimmer was destroyed, none from the idle one";
}

}  // namespace
