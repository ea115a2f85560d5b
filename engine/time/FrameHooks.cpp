#include "engine/time/FrameHooks.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {
std::mutex g_hooksMutex;
// Only ever appended to: a deque keeps the hooks in place as it grows, so each one is called
// where it is, outside the lock.
std::deque<std::function<void()>>& hooks() {
    static std::deque<std::function<void()>> h;
    return h;
}
}  // namespace

void addServiceFrameHook(std::function<void()> hook) {
    std::lock_guard lock(g_hooksMutex);
    hooks().push_back(std::move(hook));
}

void runServiceFrameHooks() {
    // The hooks there as the frame's turn comes: one registered by a hook runs from the next.
    std::size_t n;
    {
        std::lock_guard lock(g_hooksMutex);
        n = hooks().size();
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::function<void()>* h;
        {
            std::lock_guard lock(g_hooksMutex);
            h = &hooks()[i];
        }
        (*h)();
    }
}

}  // namespace engine
