#pragma once
// Where the game's scenes come from. The scene files of app/scenes are compiled into the
// program at build time, so that it starts wherever it is installed or copied; `--scenes DIR`
// replaces any of them with the files of DIR.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace app {

struct BuiltinScene {
    std::string_view name;  // the file name without ".json": "EscenaBase"
    std::string_view text;  // the file's contents
};

// Every *.json of app/scenes at build time, sorted by name.
std::span<const BuiltinScene> builtinScenes();

// Gives the world a source for every built-in scene; with `dir`, each *.json in it takes the
// place of the built-in scene of its name (or adds one). False and a one-line reason when `dir`
// cannot be read or one of the `needed` scenes is in neither.
bool registerScenes(engine::World& world, const std::optional<std::string>& dir, std::span<const char* const> needed,
                    std::string* error);

}  // namespace app
