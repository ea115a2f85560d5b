#pragma once
// The block controller: the board's contents, the play routine that spawns and drops one block
// at a time, the matching routine that clears runs and collapses, and the player's input on
// the falling block.
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math.h"
#include "engine/scene/Fields.h"
#include "engine/time/Routine.h"

namespace game {

class SwipeGestures;
class BaseContador;

// The falling block's phase; the hand-over between the play and the matching routine.
enum class estadBlockTipo : int { nuevo = 0, moviendose = 1, parado = 2, encontrando = 3 };
std::span<const char* const> enumNames(estadBlockTipo);

// A two-dimensional array indexed [row, column]; a cell outside it throws std::out_of_range.
template <class T>
struct Grid {
    int rows = 0, cols = 0;
    std::vector<T> cells;
    void reset(int r, int c, const T& fill) {
        if (r <= 0 || c <= 0) r = c = 0;
        rows = r;
        cols = c;
        cells.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(c), fill);
    }
    T& operator()(int r, int c) { return cells[index(r, c)]; }
    const T& operator()(int r, int c) const { return cells[index(r, c)]; }

private:
    std::size_t index(int r, int c) const {
        if (r < 0 || c < 0 || r >= rows || c >= cols)
            throw std::out_of_range("Grid: cell (" + std::to_string(r) + ", " + std::to_string(c) +
                                    ") is outside the " + std::to_string(rows) + " x " + std::to_string(cols) +
                                    " board");
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(cols) + static_cast<std::size_t>(c);
    }
};

class ManagerGame : public engine::Behaviour<ManagerGame> {
public:
    static constexpr const char* kTypeName = "ManagerGame";

    static engine::Ref<ManagerGame> main;
    float timeNew = 0.001f;
    float timePaso = 0.001f;
    float timeMatch = 0.2f;
    estadBlockTipo estadoBlock = estadBlockTipo::nuevo;
    engine::Ref<SwipeGestures> Gestures;
    engine::Ref<engine::Object> BlockPadre;
    engine::Ref<BaseContador> cBaseContador;
    engine::Ref<BaseContador> cBaseContadorScore;
    engine::Ref<engine::Object> BlockPiece;
    engine::KeyCode leftButton = engine::KeyCode::None;
    engine::KeyCode rightButton = engine::KeyCode::None;
    engine::KeyCode turboButton = engine::KeyCode::None;
    float secondsCounter = 0;
    static constexpr float secondsToCount = 0.2f;
    engine::Vec3 move, moveRight, moveLeft;
    engine::Vec2 posBlockMatriz;  // (row, column)
    engine::Vec2 moveMatriz, moveRightMatriz, moveLeftMatriz;
    int numFilas = 0;
    int numColumnas = 0;
    Grid<int> blockTableroValores;
    Grid<engine::Ref<engine::Object>> blockObjects;
    std::vector<engine::Vec2> vHorizontal, vVertical, vMarcadoBorrar;
    static constexpr int marcadoBorrar = -1;
    static constexpr int vacia = 99;
    engine::Ref<engine::Object> currentBlock;
    engine::Ref<engine::Object> nextBlock;
    // Read as permissions: true means the move is still allowed in this press.
    bool preventMoveRight = false;
    bool preventMoveLeft = false;
    bool preventMoveSwipe = false;
    static constexpr float tamanoCuadro = 1.47f;
    int Level = 0;

    template <class V>
    static void fields(V& v) {
        v("timeNew", &ManagerGame::timeNew);
        v("timePaso", &ManagerGame::timePaso);
        v("timeMatch", &ManagerGame::timeMatch);
        v("BlockPadre", &ManagerGame::BlockPadre);
        v("BlockPiece", &ManagerGame::BlockPiece);
        v("leftButton", &ManagerGame::leftButton);
        v("rightButton", &ManagerGame::rightButton);
        v("turboButton", &ManagerGame::turboButton);
        v("Level", &ManagerGame::Level);
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

    // The play routine, started and stopped by its name "BaseSessionGame".
    engine::Routine BaseSessionGame();
    void Activar();
    void newBlock();
    bool isBlock(int valor) const;
    bool ShouldMoveDown() const;
    bool ShouldMoveRight() const;
    bool ShouldMoveLeft() const;
    int ShouldMoveDownReallyFast() const;
    bool isGameOver() const;

    // Matching, clearing and collapse.
    engine::Routine findMatch();
    bool CheckMatch(int lFila, int lColumna);
    void deleteMatch();
    void desplazaRow();

    float CalculateXTransform(int c) const;
    float CalculateYTransform(int r) const;

    // The per-frame reaction to the game state: new game, resume, game over, menu.
    void Update_estado_game();
    // The per-frame input handling on the falling block.
    void handleInput();

private:
    int row() const { return static_cast<int>(posBlockMatriz.x); }
    int column() const { return static_cast<int>(posBlockMatriz.y); }
    void doMoveRight();
    void doMoveLeft();
    void doDrop();
    bool matches(int v, int s) const;
    engine::Object* makeBlock(engine::Vec3 localPosition);
    void logMove(const char* prefix);
    // Points added after the game ended still raise the stored best, up to the next new game.
    void raiseBest();
    bool bestOpen_ = false;
};

}  // namespace game
