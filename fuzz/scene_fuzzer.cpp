// The scene reader on arbitrary text: a file it refuses must leave the world as it was, and
// nothing may crash, read out of bounds or overflow the stack on the way.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/assets/GameAssets.h"
#include "engine/log.h"
#include "engine/scene/Builtins.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/World.h"
#include "game/Registry.h"

namespace {

struct Loaded {};  // ends a load that went through, before the scene's objects come alive

const engine::Assets& gameAssets() {
    static const engine::Assets assets = [] {
        engine::Log::setQuiet(true);
        engine::registerBuiltinComponents();
        game::registerGameComponents();
        engine::World w;
        app::registerGameAssets(w.assets());
        return w.assets();
    }();
    return assets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::Assets& assets = gameAssets();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::World world;
    world.makeCurrent();
    world.assets() = assets;
    try {
        // Only the reader runs: the objects of a file it accepts are taken back unawoken.
        world.buildScene("Fuzz", [&](engine::World& w, int id) {
            engine::loadSceneText(w, text, "fuzz.json", id);
            throw Loaded{};
        });
    } catch (const Loaded&) {
    } catch (const engine::SceneFileError&) {
    } catch (const std::exception&) {
    }
    if (world.scene("Fuzz") != nullptr) __builtin_trap();  // a refused scene must leave nothing
    return 0;
}
