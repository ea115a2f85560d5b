#pragma once
// The game's keys on a desktop. During play, Escape or P opens the pause page (as leaving the
// window does); on the pause page Escape resumes; on the game-over page it goes to the menu.
// Only on the menu is Escape the phone's back key (ManagerGameSingleton). The keyboard
// navigation of the pages' buttons is switched off during play, where the arrow keys steer the
// falling block.
//   { "type": "DesktopKeys", "navigation": "Canvas" }
#include <string>

#include "engine/scene/Fields.h"
#include "engine/ui/KeyboardNavigation.h"

namespace game {

class DesktopKeys : public engine::Behaviour<DesktopKeys> {
public:
    static constexpr const char* kTypeName = "DesktopKeys";

    std::string pausePage = "WinPause";
    std::string gamePage = "Game";
    std::string menuPage = "Menu";
    engine::Ref<engine::KeyboardNavigation> navigation;

    template <class V>
    static void fields(V& v) {
        v("pausePage", &DesktopKeys::pausePage);
        v("gamePage", &DesktopKeys::gamePage);
        v("menuPage", &DesktopKeys::menuPage);
        v("navigation", &DesktopKeys::navigation);
    }

    // After every other component's frame work: the singleton's back key has then seen the
    // state this key was pressed in, not the page it opens.
    void lateUpdate() override;
};

}  // namespace game
