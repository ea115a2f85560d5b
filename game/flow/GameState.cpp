/*
 * Names each GameState by using its value as an index into one table.
 */
#include "game/flow/GameState.h"

#include <array>

namespace game {

namespace {
// Must keep the enumerators' order: PAUSED is 5 and reads the sixth entry.
constexpr std::array<const char*, 10> kNames{"NullState", "PLAYING_inicio",  "PLAYING",  "DIED",    "GAMEOVER",
                                             "PAUSED",    "MAINMENU_inicio", "MAINMENU", "OPTIONS", "CREDITS"};
}

std::span<const char* const> enumNames(GameState) {
    return kNames;
}

std::string_view toString(GameState s) {
    // A negative value wraps to a huge index, so the single bound check also yields Unknown for
    // it.
    const auto i = static_cast<std::size_t>(s);
    return i < kNames.size() ? kNames[i] : "Unknown";
}

}  // namespace game
