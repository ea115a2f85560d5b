#pragma once
// An example listener of the state event: logs what it sees and sets the main menu.
#include "engine/scene/Fields.h"

namespace game {

class ManagerGameSingleton;

class ManagerGameSingleton_TestEjemplo : public engine::Behaviour<ManagerGameSingleton_TestEjemplo> {
public:
    static constexpr const char* kTypeName = "ManagerGameSingleton_TestEjemplo";

    engine::Ref<ManagerGameSingleton> GM;

    void awake() override;
    void start() override;
    void HandleOnStateChange();
};

}  // namespace game
