#pragma once
// Every finished game in the window is kept as a replay in the data directory: the last one as
// "last.replay" and the best one as "best.replay". A kept file holds the session from its start
// (a replay always starts from a fresh game process) and says in its header where the kept
// game began, so watching it can start there.
#include <filesystem>

#include "engine/replay/ReplayFile.h"
#include "game/flow/GameState.h"

namespace engine {
class World;
}

namespace app {

class KeptGames {
public:
    KeptGames(engine::replay::Writer& writer, std::filesystem::path dataDir);

    // After every frame: notices where a game begins and, a moment after its game over (the
    // count-ups and the page have come up by then), keeps it.
    void afterFrame(engine::World& w);
    // Keeps a game whose game over is waiting to be kept at once (the player asked to watch).
    void keepPending(engine::World& w);

    static std::filesystem::path lastFile(const std::filesystem::path& dataDir) { return dataDir / "last.replay"; }
    static std::filesystem::path bestFile(const std::filesystem::path& dataDir) { return dataDir / "best.replay"; }

private:
    void keep(long long score);

    engine::replay::Writer& writer_;
    std::filesystem::path dir_;
    unsigned long long gameStart_ = 0;
    unsigned long long keepAt_ = 0;  // 0: no game waiting to be kept
    game::GameState lastState_ = game::GameState::NullState;
    bool overSeen_ = false;     // this game over has been seen (and is kept or will be)
    long long bestScore_ = -1;  // the score of best.replay, -1 when there is none
};

}  // namespace app
