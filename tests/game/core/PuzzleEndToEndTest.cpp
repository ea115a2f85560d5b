// Whole games played headless by the bot, with random taps and drags mixed in, checking the
// board's invariants after every frame and the score against the blocks cleared.
#include <set>

#include "app/Bot.h"
#include "tests/game/core/PuzzleFixture.h"

namespace puzzle {

using game::estadBlockTipo;
using game::ManagerGame;

// Plays one whole game per parameter, the parameter being the random seed. The fixture's SetUp has
// already built and stepped the scene under its own fixed seed when the test body seeds again.
class WholeGames : public PuzzleFixture, public ::testing::WithParamInterface<std::uint32_t> {
protected:
    // Blocks seen flying off so far. A fly-off can be seen in several frames, and the set keeps it
    // counting once.
    std::set<std::uint64_t> clearedBlocks;

    // Packs a handle into one number, generation in the upper 32 bits and index in the lower:
    // generation 2, index 5 gives 0x200000005. An index that comes back under another generation
    // therefore counts as another block.
    static std::uint64_t key(engine::Handle h) { return (std::uint64_t{h.generation} << 32) | h.index; }

    // Polls the children of BlockPadre for a running DestroyBlockFunction. It has to be called
    // after each frame, because a fly-off that begins and ends between two calls is missed and the
    // final score comparison comes out short.
    void noteFlyOffs() {
        for (Object* b : mg->BlockPadre->transform().childObjects())
            if (auto* bm = b->getComponent<game::BlockManager>(); bm && bm->isRoutineRunning("DestroyBlockFunction"))
                clearedBlocks.insert(key(b->handle()));
    }

    // The ASSERT macros return from this function only, so the caller has to look at
    // HasFatalFailure itself.
    void checkInvariants(int frameNo) {
        // The marked-for-deletion value is legal only in this state; in any other it is reported
        // as a bad cell.
        const bool clearing = mg->estadoBlock == estadBlockTipo::encontrando;
        for (int r = 0; r < mg->numFilas; ++r) {
            for (int c = 0; c < mg->numColumnas; ++c) {
                const int v = mg->blockTableroValores(r, c);
                SCOPED_TRACE("frame " + std::to_string(frameNo) + " cell " + std::to_string(r) + "," +
                             std::to_string(c));
                ASSERT_TRUE((v >= 0 && v <= 25) || v == ManagerGame::vacia ||
                            (clearing && v == ManagerGame::marcadoBorrar))
                    << "value " << v;
                Object* o = mg->blockObjects(r, c).get();
                if (v >= 0 && v <= 25) {
                    ASSERT_NE(o, nullptr) << "a block value without its object";
                    EXPECT_EQ(o->getComponent<game::BlockManager>()->numBlock, v);
                } else if (v == ManagerGame::vacia && !clearing && o) {
                    // An object may outlast its cell's value, but only while its fly-off routine
                    // is running.
                    EXPECT_TRUE(o->getComponent<game::BlockManager>()->isRoutineRunning("DestroyBlockFunction"))
                        << "a resting block object in an empty cell";
                }
            }
        }
    }
};

TEST_P(WholeGames, PlayToTheEndKeepingTheBoardSoundAndTheScoreTrue) {
    engine::Random::seed(GetParam());
    app::Bot bot;
    mg->Activar();
    auto* gm = game::ManagerGameSingleton::Instance();
    int f = 0;
    for (; f < 60000 && gm->gameState() != game::GameState::DIED; ++f) {
        // Now and then a tap or a short drag somewhere on the screen, besides the bot's keys.
        const int roll = engine::Random::range(0, 40);
        if (roll == 0) {
            const engine::Vec2 p{engine::Random::range(0.0f, 540.0f), engine::Random::range(0.0f, 960.0f)};
            backend.mouseDown(p);
            // The release is queued for a later frame, so the press is held across frames; p is
            // captured by value because it is gone by then.
            backend.at(world.clock().frameCount + 3, [p](headless::HeadlessBackend& b) { b.mouseUp(p); });
        } else if (roll == 1) {
            const engine::Vec2 p{270, 480};
            backend.mouseDown(p);
            // Moves 80 px towards smaller y, a downward swipe, one frame before the release, since
            // a press is not classified in its release frame.
            backend.at(world.clock().frameCount + 2, [p](headless::HeadlessBackend& b) {
                b.mouseMove({p.x, p.y - 80});
            });
            backend.at(world.clock().frameCount + 3, [p](headless::HeadlessBackend& b) { b.mouseUp({p.x, p.y - 80}); });
        }
        frame();
        bot.act(backend);
        noteFlyOffs();
        checkInvariants(f);
        if (HasFatalFailure()) return;
    }
    ASSERT_EQ(gm->gameState(), game::GameState::DIED) << "the game did not end in " << f << " frames";
    EXPECT_GT(mg->Level, 20);
    // Let the matcher finish its cycles and the count-up settle.
    for (int i = 0; i < 600 && mg->estadoBlock != estadBlockTipo::nuevo; ++i) {
        frame();
        noteFlyOffs();
    }
    // Cells still marked have scored although their blocks were not seen flying off. With 30
    // cleared and 2 marked the score must be 10 x 32 = 320.
    int markedButKept = 0;
    for (int v : mg->blockTableroValores.cells) markedButKept += v == ManagerGame::marcadoBorrar;
    EXPECT_FLOAT_EQ(settledScore(), 10.0f * static_cast<float>(clearedBlocks.size() + markedButKept));
    // Without this, a game that cleared nothing would pass the score check as 0 against 0.
    EXPECT_GT(clearedBlocks.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, WholeGames, ::testing::Values(1u, 2u, 3u));

}  // namespace puzzle
