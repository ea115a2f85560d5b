#pragma once
// Keeps a fixed ring of column objects and every spawnRate seconds moves the next one to the
// spawner's x and z at a random height. The columns are only moved; whatever else moves them is
// the template's own.
#include <vector>

#include "engine/scene/Fields.h"

namespace game {

class ColumnSpawnScript : public engine::Behaviour<ColumnSpawnScript> {
public:
    static constexpr const char* kTypeName = "ColumnSpawnScript";
    engine::Ref<engine::Object> columnTemplate;
    int columnPoolSize = 5;
    float spawnRate = 3;  // seconds between two placements
    float columnMin = -1;
    float columnMax = 3.5f;
    std::vector<engine::Ref<engine::Object>> columns;  // built on the first frame
    int currentColumn = 0;

    template <class V>
    static void fields(V& v) {
        v("columnTemplate", &ColumnSpawnScript::columnTemplate);
        v("columnPoolSize", &ColumnSpawnScript::columnPoolSize);
        v("spawnRate", &ColumnSpawnScript::spawnRate);
        v("columnMin", &ColumnSpawnScript::columnMin);
        v("columnMax", &ColumnSpawnScript::columnMax);
        v.runtime("columns", &ColumnSpawnScript::columns);
        v.runtime("currentColumn", &ColumnSpawnScript::currentColumn);
    }
    template <class V>
    void operations(V& v) {
        v("StopSpawn", &ColumnSpawnScript::StopSpawn);
    }

    void start() override;
    // Stops the placements; the columns stay where they are.
    void StopSpawn();

private:
    engine::Routine SpawnLoop();
};

}  // namespace game
