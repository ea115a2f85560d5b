#pragma once
// Temporary files written beside their target and renamed over it: one naming for all of them,
// an exclusive create that never follows a link, and a clean-up of those a killed process left.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace engine {

// Creates "<target>.tmp<pid>-<n>" beside the target, exclusively (never an existing name, never
// through a symbolic link), for writing. Returns the descriptor, or -1 with errno set; `tmp`
// receives the name. Tries a few names when one is taken.
int createTempBeside(const std::filesystem::path& target, std::filesystem::path& tmp);

// Writes data to a temporary file made by createTempBeside, syncs it, renames it over target and
// syncs the directory. On failure the target is left as it was, the temporary file is removed and
// `error` gets one line saying what failed (naming the file). Never throws but for allocation.
bool replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> data, std::string& error);

// True for a name of that form ("imagen.png.tmp123-4").
bool isOurTempName(const std::string& fileName);

// Removes the temporary files of that naming in dir whose process is gone (a kill during a
// write leaves them), never following links; logs what it removed. Never throws.
void removeStaleTempFiles(const std::filesystem::path& dir);

}  // namespace engine
