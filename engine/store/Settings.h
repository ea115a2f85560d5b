#pragma once
// Stored settings: a persistent key-value store of ints, floats and strings, kept in memory
// and written to one small text file in the app's data directory.
//
// The in-memory store is the truth; the file follows it. A write replaces the whole file
// atomically through the platform's file system (FileSystem.h), so a crash or power cut leaves
// either the old file or the new one, never a torn one. A file that cannot be read or
// parsed is ignored (defaults, one log line) and is left as it is until a value changes; the
// first write then moves it aside to "<file>.corrupt" (the earlier ones become ".corrupt.1" and
// ".corrupt.2"; older ones are dropped), so nothing recent is lost and saving is never blocked.
//
// Not thread-safe: the game touches settings from the frame loop only.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace engine {

class FileSystem;

class Settings {
public:
    // Loads the file if it exists. Never throws for a bad or unreadable file. The first form
    // keeps the file in the platform's own files (localFiles()).
    explicit Settings(std::filesystem::path file);
    Settings(FileSystem& files, std::filesystem::path file);
    // Writes pending changes, so a value set after the last frame is not lost on a clean exit.
    ~Settings();
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // A key stored with another type reads as the default, as phone engines do.
    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    std::string getString(const std::string& key, const std::string& defaultValue = "") const;

    // Throw std::invalid_argument for an empty key or one holding a newline, tab or NUL.
    // Setting a key replaces its value and its type.
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setString(const std::string& key, const std::string& value);

    bool hasKey(const std::string& key) const;
    void deleteKey(const std::string& key);
    void deleteAll();

    // Writes at once if anything changed since the last write. On failure: one log line,
    // values kept in memory, the old file left intact, false. Never throws.
    bool save();
    // Called by the frame loop at the end of every frame; same as save(), except that a
    // failure identical to the one just logged is not logged again, so a full or read-only
    // disk does not flood the log at the frame rate.
    void flushIfDirty();

    bool dirty() const { return dirty_; }
    const std::filesystem::path& file() const { return file_; }

private:
    using Value = std::variant<int, float, std::string>;

    void load();
    void put(const std::string& key, Value value);
    bool write(bool quietRepeat);

    FileSystem& files_;
    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    bool dirty_ = false;
    // The file on disk was unreadable or corrupt; move it aside before the first write.
    bool keepOriginal_ = false;
    std::string lastFailure_;
};

// What is wrong with a settings file's text, or nothing when it reads and writes back unchanged
// (for tools and the fuzzer; a Settings reads its file the same way).
std::optional<std::string> checkSettingsText(std::string_view text);

}  // namespace engine
