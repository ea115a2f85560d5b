#pragma once
// Sets its configured state each time its page switches it on.
#include "engine/scene/Fields.h"
#include "game/flow/GameState.h"

namespace game {

class CambiarEstadoGame : public engine::Behaviour<CambiarEstadoGame> {
public:
    static constexpr const char* kTypeName = "CambiarEstadoGame";

    GameState gameStateLocal = GameState::NullState;
    static GameState gameState;  // the state the last enabled one set

    template <class V>
    static void fields(V& v) {
        v("gameStateLocal", &CambiarEstadoGame::gameStateLocal);
    }

    void onEnable() override;
};

}  // namespace game
