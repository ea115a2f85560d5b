/*
 * Chooses the data and cache directories, then creates them and clears stale temporary files from
 * both. An override settles both paths; otherwise each is looked up in the environment on its own,
 * and the home directory serves those that are not set. Problems are logged and the search or
 * setup goes on.
 */
#include "engine/store/AppDirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/log.h"
#include "engine/store/TempFiles.h"

namespace engine {
namespace {

// Added to the default locations only; an override is used as given.
constexpr const char* kAppName = "runestack";

// An environment value that names an absolute path; the XDG rules ignore anything else.
std::optional<std::filesystem::path> absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    std::filesystem::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

std::filesystem::path homeDir() {
    if (auto home = absoluteEnv("HOME")) return *home;
    // No usable $HOME (a service or a stripped environment): ask the password database.
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        // Copied at once, since getpwuid() returns static storage that a later call may overwrite.
        std::filesystem::path p(pw->pw_dir);
        if (p.is_absolute()) return p;
    }
    std::error_code ec;
    auto cwd = std::filesystem::current_path(ec);
    Log::warn("AppDirs: no home directory; using " + cwd.string());
    return cwd;
}

// The second check covers a path that exists as something other than a directory, which need not
// be reported as an error by the creation itself.
void makeDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        Log::warn("AppDirs: cannot create " + dir.string() + " (" + ec.message() + ")");
    } else if (!std::filesystem::is_directory(dir, ec)) {
        Log::warn("AppDirs: cannot create " + dir.string() + " (not a directory)");
    }
}

}  // namespace

AppDirs resolveAppDirs(const std::optional<std::filesystem::path>& dataDirOverride) {
    AppDirs dirs;
    if (dataDirOverride && !dataDirOverride->empty()) {
        // Made absolute so the paths stay right if the working directory changes later.
        std::error_code ec;
        auto data = std::filesystem::absolute(*dataDirOverride, ec);
        dirs.data = ec ? *dataDirOverride : data;
        dirs.cache = dirs.data / "cache";
    } else {
        if (dataDirOverride) Log::warn("AppDirs: empty data directory given; using the default");
        std::optional<std::filesystem::path> home;
        auto base = [&](const char* var, const char* fallback) {
            if (auto p = absoluteEnv(var)) return *p / kAppName;
            // Looked up on first need and kept: with both XDG variables set it is never asked for,
            // and its warning appears at most once.
            if (!home) home = homeDir();
            return *home / fallback / kAppName;
        };
        dirs.data = base("XDG_DATA_HOME", ".local/share");
        dirs.cache = base("XDG_CACHE_HOME", ".cache");
    }
    // Created before the cleaning, so the cleaning has directories to look in.
    makeDir(dirs.data);
    makeDir(dirs.cache);
    removeStaleTempFiles(dirs.data);
    removeStaleTempFiles(dirs.cache);
    return dirs;
}

}  // namespace engine
