#pragma once
// The more-games board: each time it is enabled it fills numFilas x numColumnas cells, cloned
// from CellTemplate, with distinct games of the catalogue (never the test record), each cell
// showing the game's name and icon and opening its store link; disabling it removes the cells.
// The cells' arrangement on screen is left to the scene's layout.
#include <vector>

#include "engine/scene/Fields.h"

namespace game {

class TableroIconosJuegos : public engine::Behaviour<TableroIconosJuegos> {
public:
    static constexpr const char* kTypeName = "TableroIconosJuegos";

    // Carries an OpenURL and an Image on itself and a Text on itself or a child.
    engine::Ref<engine::Object> CellTemplate;
    int numFilas = 3;
    int numColumnas = 4;
    // Catalogue indices not yet placed; refilled each time the board is enabled.
    std::vector<int> list;

    template <class V>
    static void fields(V& v) {
        v("CellTemplate", &TableroIconosJuegos::CellTemplate);
        v("numFilas", &TableroIconosJuegos::numFilas);
        v("numColumnas", &TableroIconosJuegos::numColumnas);
        v("list", &TableroIconosJuegos::list);
    }

    void onEnable() override;
    void onDisable() override;

    // Takes one index out of `list`, uniformly at random.
    int GetUniqueRandom();
};

}  // namespace game
