/*
 * Plays the game by reading the board and pressing keys on the headless backend. A call of act
 * first lets go of the key pressed by an earlier call; otherwise, while a block is moving, it asks
 * chooseColumn once for that block and presses a key that brings it nearer. chooseColumn scores
 * the columns from the controller's grid alone and changes nothing.
 */
#include "app/Bot.h"

#include "game/core/BlockManager.h"
#include "game/core/ManagerGame.h"

namespace app {

using game::ManagerGame;

int Bot::chooseColumn(const ManagerGame& mg, int value) {
    const auto& g = mg.blockTableroValores;
    auto same = [&](int r, int c) {
        if (r < 0 || c < 0 || r >= g.rows || c >= g.cols) return false;
        const int v = g(r, c);
        return v == value || game::BlockManager::mismoColor(v, value);
    };
    int best = -1;
    long bestScore = 0;
    for (int c = 0; c < g.cols; ++c) {
        int landing = -1;
        for (int r = 0; r < g.rows && g(r, c) == ManagerGame::vacia; ++r) landing = r;
        if (landing <= 0) continue;  // full, or the block would rest in the top row
        // Runs it would complete count most; then any matching neighbour; then low landings.
        const int left = same(landing, c - 1) + (same(landing, c - 1) && same(landing, c - 2));
        const int right = same(landing, c + 1) + (same(landing, c + 1) && same(landing, c + 2));
        const int down = same(landing + 1, c) + (same(landing + 1, c) && same(landing + 2, c));
        const bool run = left + right >= 2 || down >= 2;
        // One matching neighbour is worth four rows of depth: row 9 beside one match gives 40 + 90
        // = 130, row 12 without a match only 120.
        const long score = (run ? 1000 : 0) + 40L * (left + right + down) + 10L * landing;
        // Equal scores keep the leftmost column. With no usable column the result stays -1, and
        // act then goes straight to the turbo key.
        if (best < 0 || score > bestScore) {
            best = c;
            bestScore = score;
        }
    }
    return best;
}

void Bot::act(headless::HeadlessBackend& backend) {
    if (held_ != engine::KeyCode::None) {
        backend.releaseKey(held_);  // a key is pressed for one frame, so the next press counts
        held_ = engine::KeyCode::None;
        return;
    }
    ManagerGame* mg = ManagerGame::main.get();
    if (!mg || mg->estadoBlock != game::estadBlockTipo::moviendose || !mg->currentBlock) return;
    engine::Object* block = mg->currentBlock.get();
    auto* bm = block->getComponent<game::BlockManager>();
    if (!bm || !bm->started()) return;  // its value is drawn on its first frame
    if (steering_.get() != block) {
        steering_ = block;
        target_ = chooseColumn(*mg, bm->numBlock);
    }
    // The column is kept in y. A block that cannot move sideways gets the turbo key even short of
    // its target.
    const int column = static_cast<int>(mg->posBlockMatriz.y);
    engine::KeyCode key = engine::KeyCode::None;
    if (target_ >= 0 && column < target_ && mg->ShouldMoveRight())
        key = mg->rightButton;
    else if (target_ >= 0 && column > target_ && mg->ShouldMoveLeft())
        key = mg->leftButton;
    else
        key = mg->turboButton;
    if (key == engine::KeyCode::None) return;
    backend.pressKey(key);
    held_ = key;
}

}  // namespace app
