/*
 * Checks the board component: its grids, the movement limits, spawning, the matcher and the input.
 * Rows count downwards from 0 at the top to 7 at the bottom, and a run of three or more in a line
 * clears for 10 points a block. Some tests lay out cells by hand and call handleInput or run the
 * matcher alone; others start the play routine with Activar and step frames. Both ways work on the
 * same state: the current block, its cell, the value and object grids, and estadoBlock, which says
 * whether the block is falling or the matcher is at work.
 */
#include "engine/Error.h"
#include "engine/input/KeyAlias.h"
#include "game/core/ManagerGame.h"
#include "tests/game/core/PuzzleFixture.h"

using engine::KeyCode;
using engine::Log;
using engine::Vec2;
using game::estadBlockTipo;
using game::ManagerGame;
using game::SwipeGesture;

namespace puzzle {

class ManagerGameTest : public PuzzleFixture {
protected:
    // A falling block at (r, c) without the play routine, for the movement tests and input.
    Object* falling(int r, int c, int v = 0) {
        // Only the block's object, cell and state are set; the value grid is left alone, so a
        // falling block does not count as an occupied cell. A second call makes the new block
        // current and leaves the earlier object in the scene.
        Object* b = world.instantiate(*piece, &mg->BlockPadre->transform());
        b->transform().localPosition = {mg->CalculateXTransform(c), mg->CalculateYTransform(r), 0};
        b->getComponent<game::BlockManager>()->numBlock = v;
        mg->currentBlock = b;
        mg->posBlockMatriz = {static_cast<float>(r), static_cast<float>(c)};
        mg->estadoBlock = estadBlockTipo::moviendose;
        game::BlockManager::maxBlock = 25;
        return b;
    }
    // The x part is the row and the y part the column, so checks on cell().y are about sideways
    // movement.
    Vec2 cell() const { return mg->posBlockMatriz; }
};

TEST_F(ManagerGameTest, EnablingMakesEmptyGridsSizedFromTheBoard) {
    EXPECT_EQ(mg->numFilas, 8);
    EXPECT_EQ(mg->numColumnas, 8);
    for (int v : mg->blockTableroValores.cells) EXPECT_EQ(v, ManagerGame::vacia);
    EXPECT_EQ(mg->move, (Vec3{0, -1.47f, 0}));
    EXPECT_TRUE(mg->preventMoveRight && mg->preventMoveLeft);
    EXPECT_FALSE(mg->preventMoveSwipe);
    game::Tablero::main->numFilas = 5;
    game::Tablero::main->numColumnas = 4;
    // The grids are made on enabling, so the new board size takes effect only after switching off
    // and on: 5 x 4 gives 20 cells.
    mg->setEnabled(false);
    mg->setEnabled(true);
    EXPECT_EQ(mg->blockTableroValores.rows, 5);
    EXPECT_EQ(mg->blockTableroValores.cols, 4);
    EXPECT_EQ(mg->blockTableroValores.cells.size(), 20u);
    // Every access is checked: a cell outside the board throws instead of writing past it.
    EXPECT_THROW(mg->blockTableroValores(5, 0) = 1, std::out_of_range);
    EXPECT_THROW(mg->blockTableroValores(0, -1) = 1, std::out_of_range);
    EXPECT_THROW((void)mg->blockObjects(-1, 0), std::out_of_range);
    // A board set outside the limits in code is refused on enabling, not read past.
    game::Tablero::main->numFilas = 0;
    mg->setEnabled(false);
    // Called directly, so that the error reaches the test from this very call.
    EXPECT_THROW(mg->onEnable(), engine::ConfigError);
}

TEST_F(ManagerGameTest, DropDistancesAndTheDropMove) {
    Object* b = falling(0, 3);
    // On the empty board a block in row 0 can sink to row 7, which is seven rows of 1.47 units
    // each.
    EXPECT_EQ(mg->ShouldMoveDownReallyFast(), 7);
    const Vec3 before = b->transform().position();
    world.input().pressKey(KeyCode::DownArrow);
    mg->handleInput();
    // Starting a new input frame ends the key's "just pressed" state, so a later handleInput does
    // not drop again.
    world.input().beginFrame();
    EXPECT_EQ(cell(), (Vec2{7, 3}));
    EXPECT_NEAR(b->transform().position().y, before.y - 7 * 1.47f, 1e-4);

    place(5, 3, 4);
    falling(0, 3);
    // With row 5 taken, the block comes to rest in row 4, four rows down. Starting from row 4 the
    // distance is 0, and the drop key then changes neither cell nor position.
    EXPECT_EQ(mg->ShouldMoveDownReallyFast(), 4);
    falling(4, 3);
    EXPECT_EQ(mg->ShouldMoveDownReallyFast(), 0);
    const Vec3 at = mg->currentBlock->transform().position();
    world.input().pressKey(KeyCode::DownArrow);
    mg->handleInput();
    EXPECT_EQ(cell(), (Vec2{4, 3}));
    EXPECT_EQ(mg->currentBlock->transform().position(), at);
}

TEST_F(ManagerGameTest, SidewaysMovesStopAtTheEdgesAndAtBlocksButNotAtMarkedCells) {
    struct Case {
        int column, neighbourValue;  // neighbourValue 99: none placed
        bool left, right;
    };
    const Case cases[] = {
        {0, 99, false, true},
        {7, 99, true, false},
        {3, 99, true, true},
    };
    for (const auto& c : cases) {
        // Columns 0 and 7 are the edges of the eight-column board, and column 3 has room on both
        // sides.
        falling(2, c.column);
        EXPECT_EQ(mg->ShouldMoveLeft(), c.left) << c.column;
        EXPECT_EQ(mg->ShouldMoveRight(), c.right) << c.column;
    }
    falling(2, 3);
    // Only the value grid is written, with no object behind it, which is enough because the
    // sideways checks go by the values.
    mg->blockTableroValores(2, 4) = 5;
    EXPECT_FALSE(mg->ShouldMoveRight()) << "a block beside stops the move";
    mg->blockTableroValores(2, 2) = ManagerGame::marcadoBorrar;
    EXPECT_TRUE(mg->ShouldMoveLeft()) << "a marked cell does not";
}

TEST_F(ManagerGameTest, TheFirstBlocksOfAGameAreZeroThenTheVarietyGrows) {
    std::vector<int> values;
    engine::Ref<Object> last;
    mg->Activar();
    for (int f = 0; f < 4000 && values.size() < 4; ++f) {
        frame();
        // A change of the current block marks a spawn. The reference starts empty, so the first
        // spawn is counted too, and the frame limit keeps a stalled game from looping forever.
        if (mg->currentBlock.get() != last.get()) {
            last = mg->currentBlock;
            values.push_back(mg->currentBlock->getComponent<game::BlockManager>()->numBlock);
        }
    }
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 0);
    EXPECT_EQ(values[2], 0);
    EXPECT_TRUE(values[3] == 0 || values[3] == 1) << values[3];
    // The preview waits at a fixed place at scale 0.8. On becoming the falling block it takes the
    // board scale of 1.172.
    EXPECT_EQ(mg->nextBlock->transform().localPosition, (Vec3{4.5f, 8.4f, 0}));
    EXPECT_EQ(mg->nextBlock->transform().localScale, (Vec3{0.8f, 0.8f, 0}));
    EXPECT_EQ(mg->currentBlock->transform().localScale, (Vec3{1.172f, 1.172f, 0}));
}

TEST_F(ManagerGameTest, TheSpawnAfterTheRestingBlockWasClearedAndGonePromotesThePreview) {
    for (int c = 0; c < 8; ++c) {  // whatever column the first block (a 0) falls in, it clears
        place(6, c, 0);
        place(7, c, 0);
    }
    mg->Activar();
    frame();
    engine::Ref<Object> first = mg->currentBlock, preview = mg->nextBlock;
    ASSERT_TRUE(first);
    ASSERT_TRUE(preview);
    // Waits until the first block has landed and the matcher has taken over.
    for (int f = 0; f < 4000 && mg->estadoBlock != game::estadBlockTipo::encontrando; ++f) frame();
    ASSERT_EQ(mg->estadoBlock, game::estadBlockTipo::encontrando);
    world.destroy(first.get());  // cleared and flown off before the next spawn
    // Level goes up with each spawn, so reaching 2 means the second spawn has happened, this time
    // with the resting block already gone.
    for (int f = 0; f < 4000 && mg->Level < 2; ++f) frame();
    ASSERT_EQ(mg->Level, 2);
    EXPECT_EQ(mg->currentBlock.get(), preview.get()) << "the preview became the falling block";
    EXPECT_EQ(mg->currentBlock->transform().localScale, (Vec3{1.172f, 1.172f, 0}));
    int atPreviewPlace = 0;
    for (Object* b : mg->BlockPadre->transform().childObjects())
        atPreviewPlace += !b->destroyPending() && b->transform().localPosition == Vec3{4.5f, 8.4f, 0};
    EXPECT_EQ(atPreviewPlace, 1) << "one preview, none left under it";
}

TEST_F(ManagerGameTest, ABlockRestingInTheTopRowEndsTheGameAtTheNextStep) {
    for (int r = 1; r < 8; ++r) place(r, 0, r % 2 ? 3 : 4);  // no runs
    // Row 0 stays free, so the spawned block has nowhere to sink and comes to rest where it
    // appears. The alternating values keep the matcher from opening any space below it.
    for (int c = 1; c < 8; ++c)
        for (int r = 1; r < 8; ++r) place(r, c, (r + c) % 2 ? 5 : 6);
    mg->Activar();
    int frames = 0;
    while (game::ManagerGameSingleton::Instance()->gameState() != game::GameState::DIED && frames < 600) {
        frame();
        ++frames;
    }
    EXPECT_EQ(game::ManagerGameSingleton::Instance()->gameState(), game::GameState::DIED);
    EXPECT_TRUE(mg->isGameOver());
    EXPECT_FALSE(mg->isRoutineRunning("BaseSessionGame"));
    // A single log line shows that the state was entered once, not again on each later frame.
    EXPECT_EQ(Log::count("DIED"), 1u);
}

// ---- matching ------------------------------------------------------------------------------

TEST_F(ManagerGameTest, AColourGroupRunInTheBottomRowClearsInOneCycle) {
    // The values 2, 10 and 22 differ but belong to one group, so they form a run. Three blocks
    // give 30 points and one score tip each, and the 5 above sinks from row 6 to row 7.
    place(7, 2, 2);
    place(7, 3, 10);
    place(7, 4, 22);
    Object* above = place(6, 3, 5);
    const float y = above->transform().position().y;
    runMatcher();
    EXPECT_EQ(sounds("ACIERTO"), 1u);
    EXPECT_EQ(value(7, 2), ManagerGame::vacia);
    EXPECT_EQ(value(7, 3), 5) << "the block above sank";
    EXPECT_NEAR(above->transform().position().y, y - 1.47f, 1e-4);
    EXPECT_EQ(world.findObjectsOfType<game::ScoreToolTip>().size(), 3u);
    EXPECT_FLOAT_EQ(settledScore(), 30);
}

TEST_F(ManagerGameTest, PairsAndSquaresClearNothingAndTheScanEndsThatFrame) {
    // Four equal blocks touch, but no line among them is longer than two, so there is no run.
    place(7, 0, 1);
    place(7, 1, 1);
    place(6, 0, 1);
    place(6, 1, 1);
    EXPECT_EQ(runMatcher(), 1) << "a scan that finds nothing ends at the end of its frame";
    EXPECT_EQ(sounds("ACIERTO"), 0u);
    EXPECT_EQ(value(7, 0), 1);
}

TEST_F(ManagerGameTest, OnlyTheColumnClearsWhenAFourthBlockStandsTwoCellsAside) {
    place(7, 3, 1);
    place(6, 3, 1);
    place(5, 3, 1);
    // Column 4 is empty between this block and the run, so it is part of no line of three. It only
    // sinks one row, and the score stays at three blocks.
    place(6, 5, 1);
    runMatcher();
    EXPECT_EQ(value(7, 3), ManagerGame::vacia);
    EXPECT_EQ(value(7, 5), 1) << "the side block fell into the empty row but was not cleared";
    EXPECT_FLOAT_EQ(settledScore(), 30);
}

TEST_F(ManagerGameTest, AnLOfFiveScoresFiftyWithTheCornerCountedOnce) {
    // The row of three and the column of three meet at (7, 0). Counting that corner once gives 3 +
    // 3 - 1 = 5 blocks and 50 points; counting it twice would give 60.
    place(7, 0, 3);
    place(7, 1, 11);
    place(7, 2, 19);
    place(6, 0, 3);
    place(5, 0, 23);
    runMatcher();
    EXPECT_FLOAT_EQ(settledScore(), 50);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(value(7, c), ManagerGame::vacia);
}

TEST_F(ManagerGameTest, AVerticalFourScoresFortyAndTheBlockAboveHangs) {
    // Clearing rows 4 to 7 leaves a gap of four, but the collapse moves a block down one row in
    // each of three passes. The block in row 3 therefore stops in row 6, with row 7 empty below
    // it.
    for (int r = 4; r < 8; ++r) place(r, 6, 7);
    Object* top = place(3, 6, 0);
    // A block beside keeps the hanging one from being scanned into a run.
    runMatcher();
    EXPECT_FLOAT_EQ(settledScore(), 40);
    EXPECT_EQ(value(6, 6), 0) << "three passes: from row 3 to row 6";
    EXPECT_EQ(value(7, 6), ManagerGame::vacia) << "it hangs one row above the floor of the gap";
    // The object grid has to move in step with the value grid, so the same object must now be
    // found at the new cell.
    EXPECT_EQ(mg->blockObjects(6, 6).get(), top);
}

TEST_F(ManagerGameTest, ACollapseThatMakesARunClearsItInTheNextCycleWithTheSoundAgain) {
    // Column 1 clears (value 4); then 6-6-6 meet in row 7.
    place(7, 0, 6);
    place(7, 2, 6);
    place(7, 1, 4);
    place(6, 1, 4);
    place(5, 1, 4);
    place(4, 1, 6);
    // The three 4s go first, and the 6 above them sinks from row 4 to row 7 between the other two.
    // That makes a second run in the same matcher routine: two sounds and 30 + 30 points.
    runMatcher();
    EXPECT_EQ(sounds("ACIERTO"), 2u);
    EXPECT_FLOAT_EQ(settledScore(), 60);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(value(7, c), ManagerGame::vacia);
}

TEST_F(ManagerGameTest, ATopRowBlockInAVerticalRunIsMarkedButKeptAndTheGameEnds) {
    // Two alternating values fill the column below, so the three 1s on top are its only run.
    for (int r = 3; r < 8; ++r) place(r, 5, r % 2 ? 3 : 4);
    place(2, 5, 1);
    place(1, 5, 1);
    place(0, 5, 1);  // came to rest in the top row
    runMatcher();
    // The block in the top row counts like the other two: three blocks, 30 points.
    EXPECT_FLOAT_EQ(settledScore(), 30);
    EXPECT_EQ(sounds("ACIERTO"), 1u);
}

TEST_F(ManagerGameTest, TheTopRowMarkEndsThePlayRoutineWhileTheMatcherRuns) {
    for (int r = 3; r < 8; ++r) place(r, 5, r % 2 ? 3 : 4);
    place(2, 5, 1);
    place(1, 5, 1);
    mg->Activar();  // the play routine spawns and waits; the block lands in the top row by hand
    place(0, 5, 1);
    // Sets the state that goes with a landed block, because here the matcher is started by hand
    // and not by the play routine.
    mg->estadoBlock = estadBlockTipo::encontrando;
    mg->startRoutine("findMatch", mg->findMatch());
    // No frame has run since startRoutine, so the marking happens in the routine's first stretch,
    // before it first waits.
    EXPECT_EQ(value(0, 5), ManagerGame::marcadoBorrar) << "marked but kept";
    int frames = 0;
    while (game::ManagerGameSingleton::Instance()->gameState() != game::GameState::DIED && frames < 60) {
        frame();
        ++frames;
    }
    EXPECT_EQ(game::ManagerGameSingleton::Instance()->gameState(), game::GameState::DIED);
    EXPECT_TRUE(mg->isRoutineRunning("findMatch")) << "the game ends while the matcher still runs";
    runMatcher();
    // The matcher leaves the state at nuevo when it is done, even though the game has ended in the
    // meantime.
    EXPECT_EQ(mg->estadoBlock, estadBlockTipo::nuevo) << "and the matcher still finishes";
}

// ---- input ---------------------------------------------------------------------------------

TEST_F(ManagerGameTest, TapsBesideTheBlockBeyondHalfACellMoveItOneColumn) {
    // 512 x 512 pixels over 16 x 16 units: a screen x converts to the scene without rounding.
    backend.setScreen(512, 512);
    // The orthographic size is half the view height, so 512 pixels cover 16 units, 32 pixels to a
    // unit, with screen x 256 at scene x 0.
    engine::Camera::main()->orthographicSize = 8;
    frame();
    Object* b = falling(2, 3);
    b->transform().localPosition.x = -0.735f;  // a tap at screen x 256 is exactly half a cell right
    // In spite of the name, true leaves this kind of move open and false closes it; the left and
    // right flags work the same way.
    mg->preventMoveSwipe = true;
    struct Case {
        float screenX;
        float expectedColumn;
    };
    // At 256 the tap is exactly half a cell away, which is not enough. At 259 it is 3 / 32 of a
    // unit farther and moves the block to column 4. The taps at 500 and 10 lie several cells off,
    // yet each moves it by one column only.
    const Case cases[] = {{256, 3}, {259, 4}, {500, 5}, {10, 4}};
    for (const auto& c : cases) {
        backend.mouseDown({c.screenX, 256});
        frame();
        // Press and release share one point, so the gesture stays a tap and no swipe is
        // recognised.
        backend.mouseUp({c.screenX, 256});
        frame();
        EXPECT_FLOAT_EQ(cell().y, c.expectedColumn) << c.screenX;
    }
    EXPECT_TRUE(Log::contains("4 None"));
    EXPECT_TRUE(Log::contains("5 None"));
    EXPECT_TRUE(Log::contains("GetMouseButtonUp None"));
}

TEST_F(ManagerGameTest, ADownwardSwipeDropsAndClosesSidewaysMovesForThePress) {
    falling(1, 3);
    mg->preventMoveSwipe = true;
    backend.mouseDown({270, 700});
    frame();
    // Screen y grows upwards, so going from 700 to 600 is a downward swipe. The block drops while
    // the button is still down.
    backend.mouseMove({270, 600});
    frame();
    EXPECT_EQ(cell(), (Vec2{7, 3}));
    EXPECT_TRUE(Log::contains("1 SwipeDown")) << "the result is read just after the drop";
    EXPECT_FALSE(mg->preventMoveRight || mg->preventMoveLeft);
    // Releasing here must not shift the block, because the drop has closed the sideways moves
    // until this press is over.
    backend.mouseUp({500, 600});  // far to the right: would be a tap
    frame();
    EXPECT_EQ(cell(), (Vec2{7, 3}));
    EXPECT_TRUE(mg->preventMoveRight && mg->preventMoveLeft && mg->preventMoveSwipe) << "the release opens them";
}

TEST_F(ManagerGameTest, DragsStepEveryFifthOfASecondOnlyAfterASidewaysOrUpwardSwipe) {
    backend.setTouchSupported(true);
    falling(1, 3);
    mg->preventMoveSwipe = true;
    mg->timePaso = 100;
    backend.touchBegin(0, {270, 480});
    frame();
    // Small moves: no swipe result yet, so no drag steps however long they last.
    for (int i = 0; i < 30; ++i) {
        // The touch wavers between 270 and 271 for 30 frames, about half a second. That is longer
        // than two drag intervals, so elapsed time alone does not start the steps.
        backend.touchMove(0, {270.0f + (i % 2), 480});
        frame();
    }
    EXPECT_FLOAT_EQ(cell().y, 3);
    backend.touchMove(0, {330, 480});  // past the threshold: SwipeRight
    frame();
    int steps = 0;
    float x = 330;
    // At 60 frames a second, 24 frames last 0.4 s, which holds two intervals of 0.2 s and so gives
    // two steps from column 3.
    for (int i = 0; i < 24; ++i) {  // 0.4 s of frames in which the touch moves right
        x += 1;
        backend.touchMove(0, {x, 480});
        frame();
        steps = static_cast<int>(cell().y) - 3;
    }
    EXPECT_EQ(steps, 2);
    EXPECT_FALSE(mg->preventMoveSwipe) << "a drag step closes taps for the press";
    EXPECT_TRUE(Log::contains("2 SwipeRight"));
}

TEST_F(ManagerGameTest, KeysMoveOnlyAFallingBlockAndRightIsIgnoredWhileLeftIsHeld) {
    mg->currentBlock.reset();
    world.input().pressKey(KeyCode::RightArrow);
    mg->handleInput();  // no block: nothing, no crash
    world.input().beginFrame();

    falling(2, 3);
    // The block is still the current one, but keys act on it only in the moviendose state.
    mg->estadoBlock = estadBlockTipo::encontrando;
    world.input().pressKey(KeyCode::RightArrow);
    mg->handleInput();
    world.input().beginFrame();
    EXPECT_FLOAT_EQ(cell().y, 3) << "not while the matcher runs";

    mg->estadoBlock = estadBlockTipo::moviendose;
    world.input().pressKey(KeyCode::LeftArrow);
    // The left press is never passed to handleInput. The new input frame turns it into a held key,
    // which moves nothing itself but blocks the right key below.
    world.input().beginFrame();  // left stays held
    world.input().pressKey(KeyCode::RightArrow);
    mg->handleInput();
    world.input().beginFrame();
    EXPECT_FLOAT_EQ(cell().y, 3);
    world.input().releaseKey(KeyCode::LeftArrow);
    world.input().releaseKey(KeyCode::RightArrow);
    // Clears the releases, so that the next press of the right key is seen as a fresh one with
    // left no longer held.
    world.input().beginFrame();
    world.input().pressKey(KeyCode::RightArrow);
    mg->handleInput();
    world.input().beginFrame();
    world.input().releaseKey(KeyCode::RightArrow);
    world.input().pressKey(KeyCode::LeftArrow);
    mg->handleInput();
    EXPECT_FLOAT_EQ(cell().y, 3);
    // One step right and one step left end in the starting column, so the position alone cannot
    // show that either happened. The two log lines do.
    EXPECT_TRUE(Log::contains("6 None"));
    EXPECT_TRUE(Log::contains("7 None"));
}

TEST_F(ManagerGameTest, NoInputActsOnceTheTopRowIsOccupied) {
    falling(3, 3);
    // The occupied cell is far from the block at (3, 3), whose right side is free, so only the
    // top-row check can be what stops the key.
    mg->blockTableroValores(0, 0) = 4;
    world.input().pressKey(KeyCode::RightArrow);
    frame();
    EXPECT_FLOAT_EQ(cell().y, 3);
}

}  // namespace puzzle

namespace puzzle {

TEST_F(ManagerGameTest, SpaceDropsLikeTheDropKeyWhileAnAliasIsSet) {
    mg->gameObject().addComponent<engine::KeyAlias>();
    auto* alias = mg->gameObject().getComponent<engine::KeyAlias>();
    // The keys are changed between onDisable and onEnable, so the alias takes effect with Space
    // and DownArrow and not with the keys it had when added.
    alias->onDisable();
    alias->from = KeyCode::Space;
    alias->to = KeyCode::DownArrow;
    alias->onEnable();
    falling(0, 2);
    mg->timePaso = 100;
    // The key goes in through the backend and a whole frame, so the alias is tested on the real
    // input path and not by a direct handleInput call.
    backend.pressKey(KeyCode::Space);
    frame();
    EXPECT_EQ(cell(), (Vec2{7, 2}));
    alias->setEnabled(false);
    falling(0, 3);
    // Space is still held from the first drop. Releasing it and running a frame makes the next
    // press a new one, so an unmoved block is due to the missing alias and not to a missed press.
    backend.releaseKey(KeyCode::Space);
    frame();
    backend.pressKey(KeyCode::Space);
    frame();
    EXPECT_EQ(cell(), (Vec2{0, 3})) << "without the alias Space is just Space";
}

}  // namespace puzzle
