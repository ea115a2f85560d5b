#include "app/KeptGames.h"

#include <cmath>
#include <cstdio>

#include "engine/scene/World.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"

namespace app {

namespace {
// Two seconds at 60 frames a second: the game-over page is up and the best score counted.
constexpr unsigned long long kKeepAfterFrames = 120;
}  // namespace

KeptGames::KeptGames(engine::replay::Writer& writer, std::filesystem::path dataDir)
    : writer_(writer), dir_(std::move(dataDir)) {
    std::string ignored;
    if (auto best = engine::replay::Reader::open(bestFile(dir_), &ignored)) bestScore_ = best->header().score;
}

void KeptGames::afterFrame(engine::World& w) {
    auto* gm = game::ManagerGameSingleton::Instance();
    const unsigned long long frame = w.clock().frameCount;
    const game::GameState state = gm->gameState();
    // A game begins where play is entered other than from the pause page (the state request
    // is handled within the frame that made it, so the steady state is what is seen here).
    if (state == game::GameState::PLAYING && lastState_ != game::GameState::PLAYING &&
        lastState_ != game::GameState::PAUSED)
        gameStart_ = frame;
    lastState_ = state;
    if (state == game::GameState::GAMEOVER && !overSeen_) {
        overSeen_ = true;
        keepAt_ = frame + kKeepAfterFrames;
    }
    if (state != game::GameState::GAMEOVER) overSeen_ = false;
    if (keepAt_ != 0 && (frame >= keepAt_ || !overSeen_)) {
        keepAt_ = 0;
        game::ManagerGame* mg = game::ManagerGame::main.get();
        game::BaseContador* score = mg ? mg->cBaseContador.get() : nullptr;
        keep(score ? std::llround(score->contador) : 0);
    }
}

void KeptGames::keepPending(engine::World& w) {
    if (keepAt_ == 0) return;
    keepAt_ = w.clock().frameCount;
    afterFrame(w);
}

void KeptGames::keep(long long score) {
    writer_.header().from = gameStart_;
    writer_.header().score = score;
    std::string error;
    if (!writer_.save(lastFile(dir_), &error))
        std::fprintf(stderr, "runestack: the game was not kept: %s\n", error.c_str());
    if (score > bestScore_) {
        if (writer_.save(bestFile(dir_), &error))
            bestScore_ = score;
        else
            std::fprintf(stderr, "runestack: the best game was not kept: %s\n", error.c_str());
    }
    writer_.header().from = 0;
    writer_.header().score = -1;
}

}  // namespace app
