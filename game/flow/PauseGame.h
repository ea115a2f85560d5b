#pragma once
// Freezes game time while its page is up; unscaled time (panels, camera moves) runs on.
#include "engine/scene/Fields.h"

namespace game {

class PauseGame : public engine::Behaviour<PauseGame> {
public:
    static constexpr const char* kTypeName = "PauseGame";
    void onEnable() override;
    void onDisable() override;
};

}  // namespace game
