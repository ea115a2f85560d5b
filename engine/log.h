#pragma once
// The engine's log: plain lines to standard error, and an in-memory capture for tests.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    // Writes one line as it stands (no prefix, no decoration): the game's log texts are exact.
    static void write(std::string_view line);

    // Silences standard error (the lines are still captured); used by tests and the bench.
    static void setQuiet(bool quiet);

    // Lines written since the capture began, oldest first.
    static const std::vector<std::string>& captured();
    static void clearCapture();
    static bool contains(std::string_view line);
    static std::size_t count(std::string_view line);
};

// While alive, every line is kept in memory; nested captures share the same list.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    const std::vector<std::string>& lines() const { return Log::captured(); }
};

}  // namespace engine
