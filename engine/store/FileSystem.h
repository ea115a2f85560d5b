#pragma once
// The files the engine keeps (stored settings), as the platform stores them: whole files read
// and written at once, so that a store without streams or descriptors (a browser's database)
// fits as well as a disk. The engine keeps the policy (what to do with a corrupt file, what to
// log, when to retry); the platform only does what is asked and says what went wrong.
//
// The platform provides localFiles(): platform/posix/PosixFileSystem.cpp on the desktop.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// What a file operation found.
struct FileResult {
    enum Outcome {
        Done,
        Missing,  // nothing of that name
        Blocked,  // the name cannot hold a file: a part of its path is not a directory
        Failed,   // something is there and the operation failed; `problem` says why
    };
    Outcome outcome = Done;
    std::string problem;  // in words, for a log line ("Permission denied")
    std::string bytes;    // readWhole: the contents
};

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The whole contents of a regular file. Never waits on a pipe or device in its place.
    virtual FileResult readWhole(const std::filesystem::path& file) = 0;
    // Replaces the file's contents by `bytes` atomically and durably: on return it holds the
    // new bytes; after a failure or a crash it holds the old ones, never a mix. `beforeReplace`
    // runs once the new bytes are safely stored, just before they take the file's place (the
    // caller may move the old file aside there); a failure before that point never calls it.
    // Done or Failed.
    virtual FileResult writeWhole(const std::filesystem::path& file, std::string_view bytes,
                                  const std::function<void()>& beforeReplace = {}) = 0;
    // Gives `from` the name `to`, replacing what had that name. Done, Missing (no `from`) or
    // Failed.
    virtual FileResult rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
};

// The platform's own files (defined by the platform, one per build).
FileSystem& localFiles();

// A whole file through localFiles(), or nothing when it cannot be read (the caller says so).
inline std::string readWholeOrEmpty(const std::filesystem::path& file) {
    FileResult r = localFiles().readWhole(file);
    return r.outcome == FileResult::Done ? std::move(r.bytes) : std::string();
}

}  // namespace engine
