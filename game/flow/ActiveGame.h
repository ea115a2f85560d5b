#pragma once
// On a page: each time the page switches it on, glides the camera to the field and switches the
// game's object on.
#include "engine/scene/Fields.h"

namespace game {

class ActiveGame : public engine::Behaviour<ActiveGame> {
public:
    static constexpr const char* kTypeName = "ActiveGame";

    engine::Ref<engine::Object> Game;

    template <class V>
    static void fields(V& v) {
        v("Game", &ActiveGame::Game);
    }

    void onEnable() override;
};

}  // namespace game
