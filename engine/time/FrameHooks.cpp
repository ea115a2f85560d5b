#include "engine/time/FrameHooks.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {
std::mutex g_hooksMutex;
std::vector<std::function<void()>>& hooks() {
    static std::vector<std::function<void()>> h;
    return h;
}
}  // namespace

void addServiceFrameHook(std::function<void()> hook) {
    std::lock_guard lock(g_hooksMutex);
    hooks().push_back(std::move(hook));
}

void runServiceFrameHooks() {
    std::vector<std::function<void()>> now;
    {
        // Copied so that a hook may register another (it runs from the next frame).
        std::lock_guard lock(g_hooksMutex);
        now = hooks();
    }
    for (auto& h : now) h();
}

}  // namespace engine
