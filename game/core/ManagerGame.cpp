/*
 * Runs the falling-block game on two parallel grids, values and objects, indexed by row and column
 * with row 0 at the top. The BaseSessionGame routine spawns a block, lowers it step by step and
 * writes it into the grids only when it rests; findMatch then clears and collapses until nothing
 * matches and sets estadoBlock back to nuevo. Meanwhile update advances the game state once a
 * frame and turns input into moves of the falling block. A value resting in row 0 makes the
 * routine set DIED, which a later update settles into best score and game-over page.
 */
#include "game/core/ManagerGame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "engine/Error.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraShake.h"
#include "engine/render/Screenshot.h"
#include "engine/scene/World.h"
#include "engine/store/Settings.h"
#include "game/audio/ManagerAudio.h"
#include "game/core/BlockManager.h"
#include "game/core/Celebraciones.h"
#include "game/core/SwipeGestures.h"
#include "game/core/Tablero.h"
#include "game/flow/ManagerCamara.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/services/GoogleAdMobController_Quorvane.h"
#include "game/ui/BaseContador.h"
#include "game/ui/ManagerUI.h"

namespace game {

using engine::Vec2;
using engine::Vec3;

engine::Ref<ManagerGame> ManagerGame::main;

std::span<const char* const> enumNames(estadBlockTipo) {
    static constexpr std::array<const char*, 4> n{"nuevo", "moviendose", "parado", "encontrando"};
    return n;
}

// ---- lifecycle ------------------------------------------------------------------------------

void ManagerGame::awake() {
    main = this;
    Gestures = gameObject().getComponent<SwipeGestures>();
    ManagerGameSingleton* gm = ManagerGameSingleton::Instance();
    cBaseContador = gm->cBaseContador;
    cBaseContadorScore = gm->cBaseContadorScore;
}

void ManagerGame::onEnable() {
    if (BaseContador* score = cBaseContador.get()) score->contador = 0;
    Tablero* board = engine::require(Tablero::main.get(), "ManagerGame: there is no board (Tablero)");
    if (const std::string problem = board->checkFields(); !problem.empty())
        throw engine::ConfigError("ManagerGame: the board's " + problem);
    numFilas = board->numFilas;
    numColumnas = board->numColumnas;
    blockTableroValores.reset(numFilas, numColumnas, vacia);
    blockObjects.reset(numFilas, numColumnas, {});
    const float s = board->separacion;
    move = {0, -s, 0};
    moveRight = {s, 0, 0};
    moveLeft = {-s, 0, 0};
    // Grid steps hold the row in x and the column in y, so {1, 0} is one row down. Each goes with
    // the world step of the same name above, and the two must be applied together.
    moveMatriz = {1, 0};
    moveRightMatriz = {0, 1};
    moveLeftMatriz = {0, -1};
    // Read these flags against their names: handleInput moves the block sideways by tap or drag
    // only while they are true, and false forbids it.
    preventMoveRight = true;
    preventMoveLeft = true;
}

// Destroys all children of BlockPadre, the preview included. The grids keep their entries until
// the next onEnable resets them.
void ManagerGame::onDisable() {
    if (engine::Object* padre = BlockPadre.get())
        for (engine::Object* child : padre->transform().childObjects()) world().destroy(child);
}

void ManagerGame::update() {
    // Comes before the game-over test because DIED and GAMEOVER are handled there while row 0 is
    // still occupied, and because a new game empties the grid there, which lets input through
    // again.
    Update_estado_game();
    if (isGameOver()) return;
    handleInput();
}

// ---- the game's lifecycle -------------------------------------------------------------------

void ManagerGame::Update_estado_game() {
    ManagerGameSingleton* gm = ManagerGameSingleton::Instance();
    engine::Settings* settings = world().settings();
    auto storedBest = [settings] { return settings ? settings->getFloat("scoreMax", 0) : 0.0f; };
    auto countBestUpTo = [this](float n) {
        BaseContador* best = engine::require(cBaseContadorScore.get(), "ManagerGame: there is no best-score counter");
        best->contador = 0;
        best->updateSpeed = 15;
        best->SumarConUpdate(n);
    };
    // PLAYING_inicio, DIED and MAINMENU_inicio are requests: each case moves on to a lasting
    // state, so its work is done once and not in every frame.
    switch (gm->gameState()) {
        case GameState::PLAYING_inicio: {
            // True after a game over or a visit to the main menu; only then are board, score and
            // level reset. Otherwise the game goes on with the board as it stands.
            if (gm->primeraVez) {
                stopRoutine("BaseSessionGame");
                if (engine::Object* padre = BlockPadre.get())
                    for (engine::Object* child : padre->transform().childObjects()) world().destroy(child);
                for (int& v : blockTableroValores.cells) v = vacia;
                // Level 0 also makes the next newBlock build both the falling block and the
                // preview.
                Level = 0;
                currentBlock.reset();
                nextBlock.reset();
                bestOpen_ = false;
                BaseContador* score = engine::require(cBaseContador.get(), "ManagerGame: there is no score counter");
                score->contador = 0;
                score->actualizar();
                countBestUpTo(storedBest());
                gm->primeraVez = false;
            }
            ManagerUI* ui = gm->managerUI.get();
            // On the way back from the WinPause page the play routine is left alone.
            // BaseSessionGame begins at nuevo, so starting it here would spawn another block while
            // one is still falling.
            if (!ui || ui->previousPage != "WinPause") {
                if (ManagerCamara* cam = ManagerCamara::main.get()) cam->startRoutine(cam->ShowFieldRoutine());
                startRoutine("BaseSessionGame", BaseSessionGame());
            }
            gm->SetGameState(GameState::PLAYING);
            break;
        }
        case GameState::DIED: {
            // Leaves DIED before anything that can fail, so an error below does not bring the same
            // settlement back in the next frame.
            gm->SetGameState(GameState::GAMEOVER);
            // The best score is settled first, so that a misconfigured page, sound or camera
            // below can end this call without losing it. It is the game's total, not the
            // number a count-up still running shows; points the matcher adds after this go
            // on to the best as well (raiseBest) until the next game starts.
            const float b = storedBest();
            BaseContador* score = cBaseContador.get();
            const float s = score ? score->total() : 0;
            bestOpen_ = true;
            float n = b;
            // With 300 stored and a total of 420, 420 is stored and celebrated; with 420 stored,
            // the same total is only a tie and changes nothing. Without settings the stored best
            // counts as 0, so any positive total is a record.
            if (b < s) {
                if (settings) settings->setFloat("scoreMax", s);
                n = s;
                Celebraciones::Record();
            }
            ManagerAudio::PlaySound(tipoSonido::FINAL);
            engine::CameraShake::shake(0.4f, 0.2f);
            ManagerUI* ui = engine::require(gm->managerUI.get(), "ManagerGame: the singleton has no page manager");
            ui->ShowPage("GameOver");
            engine::Screenshot::capture("imagen.png");
            countBestUpTo(n);
            GoogleAdMobController_Quorvane* ads = engine::require(GoogleAdMobController_Quorvane::main.get(),
                                                                  "ManagerGame: there is no advertising controller");
            ads->showInterstitialGame(0);
            break;
        }
        case GameState::GAMEOVER:
            // Makes the next PLAYING_inicio a full reset.
            gm->primeraVez = true;
            break;
        case GameState::MAINMENU_inicio:
            if (ManagerCamara* cam = ManagerCamara::main.get()) cam->startRoutine(cam->HideFieldRoutine());
            stopRoutine("BaseSessionGame");
            gm->primeraVez = true;
            gm->SetGameState(GameState::MAINMENU);
            break;
        default:
            break;
    }
}

// ---- tests and moves ----------------------------------------------------------------------

bool ManagerGame::isBlock(int valor) const {
    return BlockManager::minBlock <= valor && valor <= BlockManager::maxBlock;
}

bool ManagerGame::ShouldMoveDown() const {
    const int r = row(), c = column();
    // The edge is tested before the grid is read; the sideways tests below do the same, so a block
    // at the border never reads outside the grid.
    if (r + 1 >= numFilas) return false;
    return !isBlock(blockTableroValores(r + 1, c));
}

bool ManagerGame::ShouldMoveRight() const {
    const int r = row(), c = column();
    if (c + 1 >= numColumnas) return false;
    return !isBlock(blockTableroValores(r, c + 1));
}

bool ManagerGame::ShouldMoveLeft() const {
    const int r = row(), c = column();
    if (c <= 0) return false;
    return !isBlock(blockTableroValores(r, c - 1));
}

// Counts the free rows under the block. With 10 rows and the block in row 2, a first obstacle in
// row 7 gives 7 - 1 - 2 = 4, landing in row 6; an empty column gives 10 - 1 - 2 = 7, landing in
// row 9. An obstacle directly below gives 0.
int ManagerGame::ShouldMoveDownReallyFast() const {
    const int r = row(), c = column();
    for (int k = r + 1; k < numFilas; ++k)
        if (isBlock(blockTableroValores(k, c))) return k - 1 - r;
    return numFilas - 1 - r;
}

// The falling block starts in row 0 but is not in the grid yet, so only a block that has come to
// rest there ends the game.
bool ManagerGame::isGameOver() const {
    for (int c = 0; c < numColumnas && numFilas > 0; ++c)
        if (blockTableroValores(0, c) != vacia) return true;
    return false;
}

// Moves the picture and the grid position together and checks no limits: callers must have asked
// ShouldMoveRight first, and ShouldMoveLeft for doMoveLeft.
void ManagerGame::doMoveRight() {
    if (engine::Object* b = currentBlock.get()) b->transform().translate(moveRight);
    posBlockMatriz += moveRightMatriz;
}

void ManagerGame::doMoveLeft() {
    if (engine::Object* b = currentBlock.get()) b->transform().translate(moveLeft);
    posBlockMatriz += moveLeftMatriz;
}

// Only moves the block. It comes to rest when BaseSessionGame's next step finds the way down
// closed, so until then it can still be shifted sideways with the keys.
void ManagerGame::doDrop() {
    const int n = ShouldMoveDownReallyFast();
    if (engine::Object* b = currentBlock.get()) b->transform().translate(move * static_cast<float>(n));
    posBlockMatriz += moveMatriz * static_cast<float>(n);
}

float ManagerGame::CalculateXTransform(int c) const {
    return game::CalculateXTransform(tamanoCuadro, numColumnas, c);
}
float ManagerGame::CalculateYTransform(int r) const {
    return game::CalculateYTransform(tamanoCuadro, numFilas, r);
}

// ---- spawning and the play routine ------------------------------------------------------

engine::Object* ManagerGame::makeBlock(Vec3 localPosition) {
    engine::Object* piece = engine::require(BlockPiece.get(), "ManagerGame: BlockPiece is not set");
    engine::Object* padre = engine::require(BlockPadre.get(), "ManagerGame: BlockPadre is not set");
    engine::Object* b = world().instantiate(*piece, &padre->transform());
    b->transform().localPosition = localPosition;
    return b;
}

void ManagerGame::newBlock() {
    // Forgets a gesture left over from the previous block; a pending swipe down would otherwise
    // drop the new one at once.
    if (SwipeGestures* g = Gestures.get()) g->_swipeGestureThisFrame = SwipeGesture::None;
    const int c = engine::Random::range(0, numColumnas);
    posBlockMatriz = {0, static_cast<float>(c)};
    const Vec3 spawn{CalculateXTransform(c), CalculateYTransform(0), 0};
    const Vec3 previewPlace{4.5f, 8.4f, 0};
    const Vec3 previewScale{0.8f, 0.8f, 0};
    // The game's first spawn makes both blocks; every later one promotes the preview. The
    // block that came to rest may already be cleared and gone, so its reference says nothing.
    if (Level <= 1 || !nextBlock) {
        // BaseSessionGame has already raised Level, so it is 1 at the first spawn.
        engine::Object* preview = makeBlock(previewPlace);
        preview->transform().localScale = previewScale;
        nextBlock = preview;
        currentBlock = makeBlock(spawn);
    } else {
        // The promoted block keeps the value it drew as a preview, under the bounds of the spawn
        // before. If maxBlock is now 5, it was drawn with 4 and holds 0 to 3.
        engine::Object* promoted = engine::require(nextBlock.get(), "ManagerGame: the preview block is gone");
        promoted->transform().localPosition = spawn;
        currentBlock = promoted;
        promoted->transform().localScale = {1.172f, 1.172f, 0};
        engine::Object* preview = makeBlock(previewPlace);
        preview->transform().localScale = previewScale;
        nextBlock = preview;
    }
}

void ManagerGame::Activar() {
    startRoutine("BaseSessionGame", BaseSessionGame());
}

// The play routine, a loop over estadoBlock. Each state suspends once per pass; a state that did
// not would keep the loop spinning within a single frame. The game-over test runs on every pass,
// so it also catches a block that has just been written into row 0.
engine::Routine ManagerGame::BaseSessionGame() {
    estadoBlock = estadBlockTipo::nuevo;
    while (true) {
        if (isGameOver()) {
            ManagerGameSingleton::Instance()->SetGameState(GameState::DIED);
            co_return;
        }
        switch (estadoBlock) {
            case estadBlockTipo::nuevo:
                BlockManager::minBlock = 0;
                // The range widens by one value per spawn: the first sets maxBlock to 0 and Level
                // to 1, the second sets maxBlock to 1, and so on until the block's start cuts the
                // bound to the number of sprites.
                BlockManager::maxBlock = Level;
                ++Level;
                newBlock();
                // Set before the wait, so the player can already steer the block while it stands
                // in row 0.
                estadoBlock = estadBlockTipo::moviendose;
                co_await engine::Seconds(timeNew);
                break;
            case estadBlockTipo::moviendose:
                // The wait comes before the test, which gives the player one more step to slide a
                // block that has landed: if the way down is open again by then, it goes on
                // falling.
                co_await engine::Seconds(timePaso);
                if (ShouldMoveDown()) {
                    if (engine::Object* b = currentBlock.get()) b->transform().translate(move);
                    posBlockMatriz += moveMatriz;
                } else {
                    estadoBlock = estadBlockTipo::parado;
                }
                break;
            case estadBlockTipo::parado: {
                ManagerAudio::PlaySound(tipoSonido::TOQUE2);
                engine::Object* b = currentBlock.get();
                BlockManager* bm = engine::require(b ? b->getComponent<BlockManager>() : nullptr,
                                                   "ManagerGame: the current block has no BlockManager");
                blockTableroValores(row(), column()) = bm->numBlock;
                blockObjects(row(), column()) = b;
                // Must be set before findMatch starts, because findMatch ends by setting nuevo and
                // a later assignment here could overwrite that.
                estadoBlock = estadBlockTipo::encontrando;
                startRoutine("findMatch", findMatch());
                co_await engine::EndOfFrame{};
                break;
            }
            case estadBlockTipo::encontrando:
                // Idles frame by frame until findMatch hands control back through estadoBlock.
                co_await engine::EndOfFrame{};
                break;
        }
    }
}

// ---- matching, clearing and collapse --------------------------------------------------

bool ManagerGame::matches(int v, int s) const {
    return v == s || BlockManager::mismoColor(v, s);
}

// Collects the neighbours that match the given cell in an unbroken line, across and down, without
// the cell itself. Two neighbours therefore mean three in line: in a row of 4, 12, 4, all of group
// 5, the middle cell finds two. The cell must not be vacia, or runs of empty cells would match.
// Both lists are overwritten by each call, so the caller has to copy them before the next one.
bool ManagerGame::CheckMatch(int lFila, int lColumna) {
    vHorizontal.clear();
    vVertical.clear();
    const int s = blockTableroValores(lFila, lColumna);
    auto at = [](int r, int c) { return Vec2{static_cast<float>(r), static_cast<float>(c)}; };
    for (int i = lColumna + 1; i < numColumnas && matches(blockTableroValores(lFila, i), s); ++i)
        vHorizontal.push_back(at(lFila, i));
    for (int i = lColumna - 1; i >= 0 && matches(blockTableroValores(lFila, i), s); --i)
        vHorizontal.push_back(at(lFila, i));
    for (int i = lFila - 1; i >= 0 && matches(blockTableroValores(i, lColumna), s); --i)
        vVertical.push_back(at(i, lColumna));
    for (int i = lFila + 1; i < numFilas && matches(blockTableroValores(i, lColumna), s); ++i)
        vVertical.push_back(at(i, lColumna));
    return vHorizontal.size() > 1 || vVertical.size() > 1;
}

// Clears and collapses in cycles until a scan finds nothing, since blocks that fall can form new
// lines. The scan only collects; nothing is removed until it is complete, so crossing lines are
// both found.
engine::Routine ManagerGame::findMatch() {
    bool isDesplaza = false;
    int ciclo = 0;
    do {
        vMarcadoBorrar.clear();
        isDesplaza = false;
        bool found = false;
        for (int f = numFilas - 1; f >= 1; --f) {
            for (int c = 0; c < numColumnas; ++c) {
                if (blockTableroValores(f, c) == vacia || !CheckMatch(f, c)) continue;
                // A direction counts only if it has its own two neighbours; one matching block at
                // the side of a vertical line is not taken. The cell itself is missing here but is
                // added when its neighbours are scanned.
                if (vHorizontal.size() > 1)
                    vMarcadoBorrar.insert(vMarcadoBorrar.end(), vHorizontal.begin(), vHorizontal.end());
                if (vVertical.size() > 1)
                    vMarcadoBorrar.insert(vMarcadoBorrar.end(), vVertical.begin(), vVertical.end());
                found = true;
            }
        }
        if (found) {
            Celebraciones::Cadena(++ciclo);
            ManagerAudio::PlaySound(tipoSonido::ACIERTO);
            deleteMatch();
            co_await engine::Seconds(timeMatch);
            // Asks for another scan after the collapse.
            isDesplaza = true;
            // One pass lowers a block by at most one row, so closing the gap left by a vertical
            // line of three takes three passes.
            desplazaRow();
            desplazaRow();
            desplazaRow();
            co_await engine::Seconds(timeMatch);
        } else {
            co_await engine::EndOfFrame{};
        }
    } while (isDesplaza);
    // Lets BaseSessionGame spawn the next block on its next pass.
    estadoBlock = estadBlockTipo::nuevo;
}

// Empties the marked cells, sends their blocks off and adds the points. Cells are listed several
// times, as each member of a line names the others: a line of three yields six entries but three
// distinct cells. Without removing the repeats the score would double.
void ManagerGame::deleteMatch() {
    std::vector<Vec2> distinct;
    for (const Vec2& a : vMarcadoBorrar)
        if (std::find(distinct.begin(), distinct.end(), a) == distinct.end()) distinct.push_back(a);
    vMarcadoBorrar = std::move(distinct);
    for (const Vec2& a : vMarcadoBorrar)
        blockTableroValores(static_cast<int>(a.x), static_cast<int>(a.y)) = marcadoBorrar;
    for (int i = numFilas - 1; i >= 1; --i) {
        for (int j = 0; j < numColumnas; ++j) {
            if (blockTableroValores(i, j) != marcadoBorrar) continue;
            blockTableroValores(i, j) = vacia;
            // The cell is already empty at this point, so a block object that is gone does not
            // keep its place on the board.
            if (engine::Object* o = blockObjects(i, j).get())
                if (BlockManager* bm = o->getComponent<BlockManager>()) bm->Destroy();
        }
    }
    BaseContador* score = engine::require(cBaseContador.get(), "ManagerGame: there is no score counter");
    // Ten points per distinct cell: two lines of three sharing a corner make five cells and 50
    // points.
    score->SumarConUpdate(static_cast<float>(vMarcadoBorrar.size() * 10));
    if (bestOpen_) raiseBest();
}

// Carries points earned after the game over on to the best score. If 420 was stored then and a
// last line of three follows, the total of 450 replaces it. The counter goes on to the new number
// instead of starting again from 0. Without settings there is nothing to compare with, and only
// the counter is updated.
void ManagerGame::raiseBest() {
    BaseContador* score = cBaseContador.get();
    if (!score) return;
    const float s = score->total();
    if (engine::Settings* settings = world().settings()) {
        if (!(settings->getFloat("scoreMax", 0) < s)) return;
        settings->setFloat("scoreMax", s);
    }
    if (BaseContador* best = cBaseContadorScore.get()) best->countUpTo(s);
}

void ManagerGame::desplazaRow() {
    // Works from the bottom up: the cell emptied by one move is the next to be filled from above,
    // so the whole column over a gap sinks by one row in a single pass.
    for (int a = numFilas - 1; a >= 1; --a) {
        for (int j = 0; j < numColumnas; ++j) {
            if (blockTableroValores(a, j) != vacia) continue;
            blockTableroValores(a, j) = blockTableroValores(a - 1, j);
            // Value, object reference and picture have to move together, or later clearing would
            // remove the wrong block.
            blockObjects(a, j) = blockObjects(a - 1, j);
            blockTableroValores(a - 1, j) = vacia;
            blockObjects(a - 1, j).reset();
            if (engine::Object* o = blockObjects(a, j).get()) o->transform().translate(move);
        }
    }
}

// ---- input ----------------------------------------------------------------------------------

void ManagerGame::logMove(const char* prefix) {
    SwipeGestures* g = Gestures.get();
    engine::Log::write(std::string(prefix) + std::string(toString(g ? g->ThisFrame() : SwipeGesture::None)));
}

// Handles taps and swipes first, then the release of the button, then the keys. The release has to
// come after the gestures, because it resets the gesture and the flags they are read from.
void ManagerGame::handleInput() {
    using engine::Input::getKey;
    using engine::Input::getKeyDown;
    SwipeGestures* g = engine::require(Gestures.get(), "ManagerGame: no SwipeGestures on its object");

    // Comparisons with NaN are false, so neither tap test below can succeed.
    float px = std::numeric_limits<float>::quiet_NaN();  // no camera: no taps
    if (engine::Camera* cam = engine::Camera::main()) {
        const Vec2 m = engine::Input::mousePosition();
        px = cam->screenToWorldPoint({m.x, m.y, 0}).x;
    }
    const bool released = engine::Input::getMouseButtonUp(0);
    auto falling = [this] { return currentBlock && estadoBlock == estadBlockTipo::moviendose; };
    auto blockX = [this] { return currentBlock->transform().position().x; };

    if (falling()) {
        if (preventMoveSwipe) {
            if (released && g->ThisFrame() == SwipeGesture::None) {
                // A tap counts from half a square beside the block's centre: with tamanoCuadro 1
                // and the block at x = 2, right of 2.5 moves it right, left of 1.5 moves it left,
                // and between them nothing happens.
                if (px > blockX() + tamanoCuadro * 0.5f && preventMoveRight && ShouldMoveRight()) {
                    doMoveRight();
                    // The block has moved by now, so with a step longer than a square the same tap
                    // could lie on its other side; the cleared flags keep the next test from
                    // moving it back.
                    preventMoveRight = preventMoveLeft = false;
                    logMove("4 ");
                }
                if (px < blockX() - tamanoCuadro * 0.5f && preventMoveLeft && ShouldMoveLeft()) {
                    doMoveLeft();
                    preventMoveRight = preventMoveLeft = false;
                    logMove("5 ");
                }
            }
            if (preventMoveSwipe && g->ThisFrame() == SwipeGesture::SwipeDown) {
                doDrop();
                // The gesture is set to None just below, so lifting the finger later would look
                // like a tap. The false flags prevent that until the release has been handled.
                preventMoveRight = preventMoveLeft = false;
                logMove("1 ");
                g->_swipeGestureThisFrame = SwipeGesture::None;
            }
        }
        const SwipeGesture r = g->ThisFrame();
        if (r != SwipeGesture::SwipeDown && r != SwipeGesture::None && engine::Input::touchCount() > 0 &&
            engine::Input::getTouch(0).phase == engine::TouchPhase::Moved) {
            // Only frames in which the finger moves add to the counter, so a drag shifts the block
            // one column per secondsToCount of movement.
            secondsCounter += engine::Time::deltaTime();
            if (secondsCounter >= secondsToCount) {
                // Keeps the release that ends this drag from being read as a tap, and blocks a
                // swipe down until then.
                preventMoveSwipe = false;
                secondsCounter = 0;
                if (engine::Input::getTouch(0).deltaPosition.x > 0) {
                    if (preventMoveRight && ShouldMoveRight()) {
                        doMoveRight();
                        logMove("2 ");
                    }
                } else if (preventMoveLeft && ShouldMoveLeft()) {
                    doMoveLeft();
                    logMove("3 ");
                }
            }
        }
    }
    if (released) {
        engine::Log::write("GetMouseButtonUp " + std::string(toString(g->ThisFrame())));
        // Done even when no block is falling, so the next touch starts with all moves allowed.
        preventMoveSwipe = preventMoveRight = preventMoveLeft = true;
        g->_swipeGestureThisFrame = SwipeGesture::None;
    }
    if (falling()) {
        // One press moves one column, and holding the opposite key blocks it. The keys ignore the
        // tap and drag flags.
        if (getKeyDown(rightButton) && !getKey(leftButton) && ShouldMoveRight()) {
            doMoveRight();
            logMove("6 ");
        }
        if (getKeyDown(leftButton) && !getKey(rightButton) && ShouldMoveLeft()) {
            doMoveLeft();
            logMove("7 ");
        }
        if (getKeyDown(turboButton)) doDrop();
    }
}

}  // namespace game
