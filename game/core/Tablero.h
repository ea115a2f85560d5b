#pragma once
// The board: its size and spacing, and one background cell object per cell.
#include <string>

#include "engine/scene/Fields.h"

namespace game {

class Tablero : public engine::Behaviour<Tablero> {
public:
    static constexpr const char* kTypeName = "Tablero";

    // The scene reader refuses a side of fewer than 1 or more than kMaxSide cells.
    static constexpr int kMaxSide = 64;

    static engine::Ref<Tablero> main;
    engine::Ref<engine::Object> CellTemplate;
    int numFilas = 8;
    int numColumnas = 8;
    float separacion = 0;

    template <class V>
    static void fields(V& v) {
        v("CellTemplate", &Tablero::CellTemplate);
        v("numFilas", &Tablero::numFilas);
        v("numColumnas", &Tablero::numColumnas);
        v("separacion", &Tablero::separacion);
        // A clone builds its own cells when enabled; it never takes the original's.
        v.runtime("cuadrosTablero", &Tablero::cuadrosTablero);
    }

    std::string checkFields() const override;
    void CrearTablero();
    engine::Object* container() const { return cuadrosTablero.get(); }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

private:
    engine::Ref<engine::Object> cuadrosTablero;
};

// The block controller's grid-to-position mapping: the centre of column c and row r of a
// board of `columns` by `rows` cells of size `cell`, in the block container's space.
float CalculateXTransform(float cell, int columns, int c);
float CalculateYTransform(float cell, int rows, int r);

}  // namespace game
