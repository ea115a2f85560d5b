/*
 * start clones the template into the ring and launches the routine that reuses it. With 5 columns
 * and 3 seconds between placements, a column comes round again after 15 seconds.
 */
#include "game/toolbox/ColumnSpawnScript.h"

#include "engine/Error.h"
#include "engine/random.h"
#include "engine/scene/World.h"

namespace game {

void ColumnSpawnScript::start() {
    // The loop indexes the ring without testing for an empty one, so at least one column must
    // exist.
    if (columnPoolSize < 1) throw engine::ConfigError("ColumnSpawnScript: columnPoolSize must be 1 or more");
    const engine::Object* tpl = columnTemplate.get();
    if (!tpl) throw engine::ConfigError("ColumnSpawnScript: columnTemplate is not set");
    columns.clear();
    for (int i = 0; i < columnPoolSize; ++i) columns.emplace_back(world().instantiate(*tpl));
    startRoutine("SpawnLoop", SpawnLoop());
}

engine::Routine ColumnSpawnScript::SpawnLoop() {
    while (true) {
        // The ring as built: a later change of columnPoolSize does not reach past its end.
        const int n = static_cast<int>(columns.size());
        if (currentColumn < 0 || currentColumn >= n) currentColumn = 0;
        const engine::Vec3 at = transform().position();
        // A column that was destroyed still uses up its turn and its wait.
        if (engine::Object* column = columns[currentColumn].get())
            column->transform().setPosition({at.x, engine::Random::range(columnMin, columnMax), at.z});
        currentColumn = currentColumn + 1 >= n ? 0 : currentColumn + 1;
        co_await engine::Seconds(spawnRate);
    }
}

void ColumnSpawnScript::StopSpawn() {
    // The name must match the one given to startRoutine.
    stopRoutine("SpawnLoop");
}

}  // namespace game
