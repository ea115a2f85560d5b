#pragma once
#include <span>
#include <string_view>

namespace game {

// The global game state, stored as a 32-bit integer.
enum class GameState : int {
    NullState = 0,
    PLAYING_inicio = 1,
    PLAYING = 2,
    DIED = 3,
    GAMEOVER = 4,
    PAUSED = 5,
    MAINMENU_inicio = 6,
    MAINMENU = 7,
    OPTIONS = 8,
    CREDITS = 9,
};

std::span<const char* const> enumNames(GameState);
// The enumerator's name exactly, as the log lines show it.
std::string_view toString(GameState s);

}  // namespace game
