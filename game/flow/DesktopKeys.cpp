/*
 * Samples the state once per frame, sets button navigation from it, then turns at most one key
 * press into a page change.
 */
#include "game/flow/DesktopKeys.h"

#include "engine/input/Input.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/ManagerUI.h"

namespace game {

void DesktopKeys::lateUpdate() {
    using engine::KeyCode;
    using engine::Input::getKeyDown;
    const GameState state = ManagerGameSingleton::Instance()->gameState();
    if (engine::KeyboardNavigation* nav = navigation.get()) {
        const bool playing = state == GameState::PLAYING || state == GameState::PLAYING_inicio;
        // Navigation must be the opposite of playing, so equal values mean it has to be switched.
        if (nav->enabled() == playing) nav->setEnabled(!playing);
    }
    ManagerUI* ui = ManagerUI::main.get();
    if (!ui) return;
    const bool escape = getKeyDown(KeyCode::Escape);
    // PLAYING_inicio matches no branch here, so Escape and P do nothing in that state.
    if (state == GameState::PLAYING && (escape || getKeyDown(KeyCode::P)))
        ui->ShowPage(pausePage);
    else if (state == GameState::PAUSED && escape)
        ui->ShowPage(gamePage);
    else if (state == GameState::GAMEOVER && escape)
        ui->ShowPage(menuPage);
}

}  // namespace game
