#pragma once
// The desktop's files (Linux and other POSIX systems). A whole-file write goes to a new
// temporary file created exclusively beside the target ("<file>.tmp<pid>-<n>", never through a
// link), is fsynced and renamed over the target, then the directory is fsynced, so a crash or a
// power cut leaves either the old file or the new one. Failure texts leave out the temporary
// name's unique part, so that a repeated failure reads the same.
#include "engine/store/FileSystem.h"

namespace posix {

class PosixFileSystem final : public engine::FileSystem {
public:
    engine::FileResult readWhole(const std::filesystem::path& file) override;
    engine::FileResult writeWhole(const std::filesystem::path& file, std::string_view bytes,
                                  const std::function<void()>& beforeReplace = {}) override;
    engine::FileResult rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
};

}  // namespace posix
