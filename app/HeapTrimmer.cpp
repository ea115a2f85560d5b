/*
 * A thread of its own waits out the period, calls the function and repeats until destruction.
 */
#include "app/HeapTrimmer.h"

#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace app {

HeapTrimmer::HeapTrimmer(std::chrono::milliseconds period, std::function<void()> trim)
    : period_(period), trim_(std::move(trim)), thread_([this] { run(); }) {}

HeapTrimmer::~HeapTrimmer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void HeapTrimmer::trimHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void HeapTrimmer::run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period_, [this] { return stop_; })) {
        // Unlocked so that the destructor can set stop_ during a trim; join still waits for that
        // call.
        lock.unlock();
        trim_();
        lock.lock();
    }
}

}  // namespace app
