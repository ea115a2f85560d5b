/*
 * Fills the world's table of scene sources before a scene is loaded. registerScenes adds the
 * built-in texts first, then the files that sceneFiles lists for the given directory, and last
 * checks that the needed names are there.
 */
#include "app/SceneSources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"

namespace app {

namespace {

// The *.json files of `dir`, sorted; nullopt (and the reason) when it cannot be listed.
std::optional<std::vector<std::filesystem::path>> sceneFiles(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        std::string why = "no such directory";
        if (ec && ec != std::errc::no_such_file_or_directory)
            why = ec.message();
        else if (!ec)
            why = "not a directory";  // something else of that name is there
        *error = "--scenes " + dir.string() + ": " + why;
        return std::nullopt;
    }
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // An error code of its own: a file that cannot be examined is skipped, while ec stays free
        // to end the loop.
        std::error_code fileEc;
        if (it->path().extension() == ".json" && it->is_regular_file(fileEc)) files.push_back(it->path());
    }
    // A listing that broke off halfway is refused, not used in part.
    if (ec) {
        *error = "--scenes " + dir.string() + ": " + ec.message();
        return std::nullopt;
    }
    // Directory order is unspecified, so sorting fixes the order of registration.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

bool registerScenes(engine::World& world, const std::optional<std::string>& dir, std::span<const char* const> needed,
                    std::string* error) {
    for (const BuiltinScene& s : builtinScenes()) {
        // Copied into strings that the lambda owns, since the source may run long after this loop.
        std::string text(s.text), fileName = std::string(s.name) + ".json (built in)";
        world.addSceneSource(std::string(s.name), [text, fileName](engine::World& w, int sceneId) {
            engine::loadSceneText(w, text, fileName, sceneId);
        });
    }
    if (dir) {
        auto files = sceneFiles(*dir, error);
        if (!files) return false;
        for (const auto& f : *files) world.addSceneFile(f.stem().string(), f.string());
    }
    // Checked last, when both origins have been added; the first missing name ends the start.
    for (const char* name : needed) {
        if (world.hasSceneSource(name)) continue;
        *error = std::string("there is no scene \"") + name + "\": it is not built in" +
                 (dir ? " and " + *dir + " has no " + name + ".json" : std::string());
        return false;
    }
    return true;
}

}  // namespace app
