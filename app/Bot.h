#pragma once
// A simple player for headless runs: for each falling block it picks the column where the block
// lands beside the most blocks it matches, steers there with the controller's keys and drops it.
#include "engine/input/Input.h"
#include "engine/scene/Ref.h"
#include "platform/headless/HeadlessBackend.h"

namespace game {
class ManagerGame;
}

namespace app {

class Bot {
public:
    // Looks at the board after a frame and queues the key presses for the next one.
    void act(headless::HeadlessBackend& backend);

    // The column the bot would choose for a block of `value` on the controller's board.
    static int chooseColumn(const game::ManagerGame& mg, int value);

private:
    engine::Ref<engine::Object> steering_;  // the block it has chosen a column for
    int target_ = -1;
    engine::KeyCode held_ = engine::KeyCode::None;
};

}  // namespace app
