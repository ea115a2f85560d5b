#pragma once
// The engine's log: plain lines to standard error, and an in-memory capture for tests.
// Each line has a level; standard error shows warnings and errors unless the log is verbose,
// the capture keeps every line as it stands.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    // Writes one line as it stands (no prefix, no decoration): the game's log texts are exact.
    static void write(std::string_view line, LogLevel level = LogLevel::Info);
    // Something went wrong that a player or maintainer should hear of.
    static void warn(std::string_view line) { write(line, LogLevel::Warning); }
    static void error(std::string_view line) { write(line, LogLevel::Error); }

    // Verbose: standard error shows every line; otherwise warnings and errors only (the default).
    static void setVerbose(bool verbose);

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
