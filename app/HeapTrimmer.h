#pragma once
// Gives the heap's free pages back to the system now and then, on a thread of its own.
//
// glibc returns the top of the heap when it is freed, but never free pages between blocks still
// in use. A burst of work (a game-over page drawn at new sizes, a screenshot encoded) leaves
// megabytes of such holes resident for as long as the process lives; malloc_trim hands them back.
// Reusing them later costs a page fault per page, far less than a frame.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class HeapTrimmer {
public:
    // Calls `trim` every `period` until destroyed; the default trims glibc's heap (and does
    // nothing where there is no glibc).
    explicit HeapTrimmer(std::chrono::milliseconds period, std::function<void()> trim = trimHeap);
    ~HeapTrimmer();  // stops at once, without waiting for the period
    HeapTrimmer(const HeapTrimmer&) = delete;
    HeapTrimmer& operator=(const HeapTrimmer&) = delete;

    static void trimHeap();

private:
    void run();

    std::chrono::milliseconds period_;
    std::function<void()> trim_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_;  // last: it starts once the rest is set
};

}  // namespace app
