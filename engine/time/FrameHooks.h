#pragma once
// Per-frame work of process-wide services (the ads SDK runs its main-thread queue here): a
// service registers its hook once, and every world's frame runs the hooks at the end of step 1,
// in registration order. The frame loop itself knows no service.
#include <functional>

namespace engine {

void addServiceFrameHook(std::function<void()> hook);
void runServiceFrameHooks();

}  // namespace engine
