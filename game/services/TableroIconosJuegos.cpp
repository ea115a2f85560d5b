/*
 * Fills a board with randomly chosen games, none repeated, each time it is enabled, and empties it
 * when disabled. In onEnable the list of candidates is refilled, the scene's setup checked, and
 * CellTemplate cloned once per cell; GetUniqueRandom draws the entry that supplies the name, icon
 * and links. ManagerTextosGames must already have published the icon holder by then.
 */
#include "game/services/TableroIconosJuegos.h"

#include <string>

#include "engine/Error.h"
#include "engine/random.h"
#include "engine/render/UI.h"
#include "engine/scene/World.h"
#include "game/services/ManagerTextosGames.h"
#include "game/services/OpenURL.h"

namespace game {

namespace {

constexpr int kGamesShown = static_cast<int>(kNumGames) - 1;  // all but the test record

// The board or one of its parents is on its way out: the cells go with it.
bool beingDestroyed(const engine::Object& o) {
    // Starts with the object itself and climbs until there is no parent.
    for (const engine::Object* p = &o; p; p = p->transform().parentObject())
        if (p->destroyPending()) return true;
    return false;
}

}  // namespace

// Zero or negative rows or columns give an empty board, without the template or icons being
// checked.
void TableroIconosJuegos::onEnable() {
    list.clear();
    // Refilled at each enabling, since drawing uses entries up; it starts at 1 to leave out the
    // test record.
    for (int k = 1; k < static_cast<int>(kNumGames); ++k) list.push_back(k);

    const int filas = numFilas > 0 ? numFilas : 0;
    const int columnas = numColumnas > 0 ? numColumnas : 0;
    if (filas == 0 || columnas == 0) return;

    // Everything is checked before the first cell is made, so a bad scene never leaves half a board.
    if (static_cast<long long>(filas) * columnas > kGamesShown)
        throw engine::ConfigError("TableroIconosJuegos: " + std::to_string(filas) + " x " + std::to_string(columnas) +
                                  " cells, but the catalogue has only " + std::to_string(kGamesShown) +
                                  " games to show");
    const engine::Object* cell = engine::require(CellTemplate.get(), "TableroIconosJuegos: CellTemplate is not set");
    if (!cell->getComponent<OpenURL>() || !cell->getComponent<engine::UIImage>() ||
        !cell->getComponentInChildren<engine::UIText>(true))
        throw engine::ConfigError("TableroIconosJuegos: CellTemplate \"" + cell->name +
                                  "\" needs an OpenURL, an Image and a Text");
    const ManagerIconosMoreGames* iconos = engine::require(ManagerTextosGames::iconosManagerIconosMoreGames.get(),
                                                           "TableroIconosJuegos: there is no ManagerIconosMoreGames");
    // The highest entry, 30, reads icon 29, so 30 icons are enough.
    if (iconos->iconos.size() < static_cast<std::size_t>(kGamesShown))
        throw engine::ConfigError("TableroIconosJuegos: ManagerIconosMoreGames has " +
                                  std::to_string(iconos->iconos.size()) + " icons, one per game needs " +
                                  std::to_string(kGamesShown));

    engine::World& w = world();
    for (int r = 0; r < filas; ++r) {
        for (int c = 0; c < columnas; ++c) {
            engine::Object* clone = w.instantiate(*CellTemplate);
            clone->transform().setParent(&transform(), true);
            clone->transform().localScale = {1, 1, 1};
            clone->name = "cuadros_" + std::to_string(r) + "x" + std::to_string(c);
            const int k = GetUniqueRandom();
            const textoGamesType& juego = ManagerTextosGames::textoGames[static_cast<std::size_t>(k)];
            clone->getComponentInChildren<engine::UIText>(true)->text = juego.name;
            // Icons leave out the test record, hence the shift by one: entry 1 uses icon 0.
            clone->getComponent<engine::UIImage>()->sprite = iconos->iconos[static_cast<std::size_t>(k - 1)];
            OpenURL* link = clone->getComponent<OpenURL>();
            link->URL_ANDROID = juego.androidURL;
            link->URL_IOS = juego.appleURL;
            link->URL_WEBGL = juego.webURL;
        }
    }
}

// Removes every child, including any not made by onEnable, so the next enabling starts from an
// empty board.
void TableroIconosJuegos::onDisable() {
    if (beingDestroyed(gameObject())) return;
    for (engine::Object* child : transform().childObjects()) world().destroy(child);
}

// Draws a position, not a game, and erases it, so no entry comes twice. With {1, 2, 3} and i = 1
// it returns 2 and leaves {1, 3}. This relies on range excluding its upper bound, as an index
// equal to the size would be past the end.
int TableroIconosJuegos::GetUniqueRandom() {
    if (list.empty()) throw engine::ConfigError("TableroIconosJuegos: no games left to place");
    const int i = engine::Random::range(0, static_cast<int>(list.size()));
    const int k = list[static_cast<std::size_t>(i)];
    list.erase(list.begin() + i);
    return k;
}

}  // namespace game
