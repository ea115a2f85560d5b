#include "game/core/Tablero.h"

#include <string>
#include <utility>

#include "engine/Error.h"
#include "engine/scene/World.h"

namespace game {

engine::Ref<Tablero> Tablero::main;

void Tablero::awake() {
    main = this;
}

void Tablero::onEnable() {
    // A container already marked for destruction (disabled and enabled again in one frame)
    // is as good as gone: building nothing would leave the board without cells.
    if (!cuadrosTablero || cuadrosTablero->destroyPending()) CrearTablero();
}

void Tablero::onDisable() {
    if (Tablero* board = main.get())
        if (engine::Object* c = board->cuadrosTablero.get()) world().destroy(c);
}

std::string Tablero::checkFields() const {
    for (const auto& [name, value] : {std::pair{"numFilas", numFilas}, std::pair{"numColumnas", numColumnas}})
        if (value < 1 || value > kMaxSide)
            return std::string(name) + " must be 1 to " + std::to_string(kMaxSide) + ", got " + std::to_string(value);
    return {};
}

void Tablero::CrearTablero() {
    // An empty board (no rows or columns) still makes its container; only the size is capped.
    if (numFilas > kMaxSide || numColumnas > kMaxSide) throw engine::ConfigError("Tablero: " + checkFields());
    engine::World& w = world();
    engine::Object* container = w.createObject("cuadrosTablero");
    cuadrosTablero = container;
    container->transform().setParent(&transform(), true);

    if (numFilas > 0 && numColumnas > 0 && !CellTemplate) throw engine::ConfigError("Tablero: CellTemplate is not set");
    const float z = transform().position().z;
    for (int i = 0; i < numFilas; ++i) {
        for (int a = 0; a < numColumnas; ++a) {
            engine::Object* cell = w.instantiate(*CellTemplate);
            cell->transform().setPosition({separacion * (static_cast<float>(a) - (numColumnas - 1) * 0.5f),
                                           separacion * ((numFilas - 1) * 0.5f - static_cast<float>(i)), z});
            cell->name = "cuadros_" + std::to_string(i) + "x" + std::to_string(a);
            cell->transform().setParent(&container->transform(), true);
        }
    }
    container->transform().localPosition = {0, 0, -30};
}

float CalculateXTransform(float cell, int columns, int c) {
    return cell * ((columns - 1) * -0.5f) + cell * static_cast<float>(c);
}

float CalculateYTransform(float cell, int rows, int r) {
    return cell * ((rows - 1) * 0.5f) - cell * static_cast<float>(r);
}

}  // namespace game
