#pragma once
// Where the app keeps its data (settings, saves) and its cache, after the XDG base-directory
// rules, with a command-line override for tests and portable installs.
#include <filesystem>
#include <optional>

namespace engine {

struct AppDirs {
    std::filesystem::path data;
    std::filesystem::path cache;
};

// data: the override if given, else $XDG_DATA_HOME/runestack, else $HOME/.local/share/runestack.
// cache: <override>/cache if the override is given, else $XDG_CACHE_HOME/runestack, else
// $HOME/.cache/runestack. Relative or empty XDG values are ignored, as the XDG rules say.
// Creates both directories and removes the temporary files a stopped write left in them; a
// failure is logged, never thrown, and the paths are still returned.
AppDirs resolveAppDirs(const std::optional<std::filesystem::path>& dataDirOverride);

}  // namespace engine
