// Tests assert log lines through the capture; the copy on standard error is only noise.
#include <gtest/gtest.h>

#include "engine/log.h"

namespace {
class QuietLog : public ::testing::Environment {
public:
    void SetUp() override { engine::Log::setQuiet(true); }
};
[[maybe_unused]] auto* const kQuietLog = ::testing::AddGlobalTestEnvironment(new QuietLog);
}  // namespace
