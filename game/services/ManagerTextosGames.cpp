/*
 * Publishes the scene's choice of game and icon holder through statics, so services can read them
 * without finding this component. The choice is range-checked in awake before it is published and
 * again in registroActual at every read.
 */
#include "game/services/ManagerTextosGames.h"

#include <string>

#include "engine/Error.h"
#include "engine/log.h"

namespace game {

// Filled during static initialisation, so static initialisers in other source files must not rely
// on it.
const std::array<textoGamesType, kNumGames> ManagerTextosGames::textoGames = buildCatalogo();

namespace {

// The enum can carry any int: 0 to 30 pass, while -1 or 31 would index outside the array.
bool enCatalogo(namesGames g) {
    const int i = static_cast<int>(g);
    return i >= 0 && i < static_cast<int>(kNumGames);
}

}  // namespace

void ManagerTextosGames::awake() {
    // Checked before anything is copied, so a bad value never becomes the current game.
    if (!enCatalogo(juegoActualLocal))
        throw engine::ConfigError("ManagerTextosGames: juegoActualLocal " +
                                  std::to_string(static_cast<int>(juegoActualLocal)) + " is not in the catalogue");
    juegoActual = juegoActualLocal;
    iconosManagerIconosMoreGames = iconosManagerIconosMoreGamesLocal;

    const textoGamesType& r = registroActual();
    engine::Log::write("DATOS JUEGO: ");
    engine::Log::write(r.name);
    engine::Log::write(r.appleURL);
    engine::Log::write(r.androidURL);
    engine::Log::write(r.webURL);
    engine::Log::write(r.appleTextoShare);
    engine::Log::write(r.androidTextoShare);
    engine::Log::write(r.webglTextoShare);
}

// Before any awake, this yields the APPTEST record. The reference stays valid because the array is
// static.
const textoGamesType& ManagerTextosGames::registroActual() {
    if (!enCatalogo(juegoActual))
        throw engine::ConfigError("ManagerTextosGames: the current game " +
                                  std::to_string(static_cast<int>(juegoActual)) + " is not in the catalogue");
    return textoGames[static_cast<std::size_t>(juegoActual)];
}

}  // namespace game
