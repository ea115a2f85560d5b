/*
 * Routes each line two ways from one process-wide state: to standard error, subject to the quiet
 * and verbose flags, and into a shared list while at least one LogCapture is alive.
 */
#include "engine/log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
struct LogState {
    bool quiet = false;
    bool verbose = false;
    int captureDepth = 0;
    std::vector<std::string> lines;
};
LogState& state() {
    static LogState s;
    return s;
}
}  // namespace

void Log::write(std::string_view line, LogLevel level) {
    auto& s = state();
    if (!s.quiet && (s.verbose || level != LogLevel::Info)) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.captureDepth > 0) s.lines.emplace_back(line);
}

void Log::setQuiet(bool quiet) {
    state().quiet = quiet;
}
void Log::setVerbose(bool verbose) {
    state().verbose = verbose;
}
const std::vector<std::string>& Log::captured() {
    return state().lines;
}
void Log::clearCapture() {
    state().lines.clear();
}

bool Log::contains(std::string_view line) {
    return count(line) > 0;
}

// Compares whole lines: "ab" does not count towards "abc".
std::size_t Log::count(std::string_view line) {
    const auto& l = state().lines;
    return static_cast<std::size_t>(std::count(l.begin(), l.end(), line));
}

LogCapture::LogCapture() {
    // Only the outermost capture empties the list, so a nested one still sees earlier lines. Lines
    // stay readable after the last capture ends.
    if (state().captureDepth++ == 0) state().lines.clear();
}
LogCapture::~LogCapture() {
    --state().captureDepth;
}

}  // namespace engine
