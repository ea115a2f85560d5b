#pragma once
// Files in memory for tests of what the engine does with its files: whole files by name, and
// failures a test switches on (a full disk for writes, a failing rename, an unreadable file).
// A failed write leaves the old contents, as the platform's must.
#include <map>
#include <optional>
#include <set>
#include <string>

#include "engine/store/FileSystem.h"

namespace engine {

class FakeFileSystem final : public FileSystem {
public:
    std::map<std::filesystem::path, std::string> files;
    // Reads of these names fail with this text.
    std::map<std::filesystem::path, std::string> unreadable;
    // Every write fails with this text, before anything is replaced (a full disk).
    std::optional<std::string> writeFailure;
    // Renames fail with this text.
    std::optional<std::string> renameFailure;
    int writes = 0;

    FileResult readWhole(const std::filesystem::path& file) override {
        if (auto u = unreadable.find(file); u != unreadable.end()) return {FileResult::Failed, u->second, {}};
        const auto it = files.find(file);
        if (it == files.end()) return {FileResult::Missing, {}, {}};
        return {FileResult::Done, {}, it->second};
    }
    FileResult writeWhole(const std::filesystem::path& file, std::string_view bytes,
                          const std::function<void()>& beforeReplace) override {
        ++writes;
        if (writeFailure) return {FileResult::Failed, *writeFailure, {}};
        if (beforeReplace) beforeReplace();
        files[file] = std::string(bytes);
        unreadable.erase(file);
        return {};
    }
    FileResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
        if (renameFailure) return {FileResult::Failed, *renameFailure, {}};
        const auto it = files.find(from);
        if (it == files.end()) return {FileResult::Missing, "No such file or directory", {}};
        files[to] = std::move(it->second);
        files.erase(from);
        return {};
    }
};

}  // namespace engine
