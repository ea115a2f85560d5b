#pragma once
// On a page: each time the page switches it on, glides the camera back to the menu view and
// switches the game's object off.
#include "engine/scene/Fields.h"

namespace game {

class ActiveMenu : public engine::Behaviour<ActiveMenu> {
public:
    static constexpr const char* kTypeName = "ActiveMenu";

    engine::Ref<engine::Object> Game;

    template <class V>
    static void fields(V& v) {
        v("Game", &ActiveMenu::Game);
    }

    void onEnable() override;
};

}  // namespace game
