// The cost of the puzzle's frames and of whole bot-played games, on the headless backend with
// the real scenes and assets.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/Bot.h"
#include "app/GameApp.h"
#include "engine/log.h"
#include "engine/render/Screenshot.h"
#include "game/core/BlockManager.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/CPanel.h"
#include "game/ui/ManagerUI.h"

namespace {

using game::ManagerGame;

// A data folder of one game's own (<tmp>/runestack-bench.XXXXXX), removed with it: two benchmark
// runs at once never share their settings, screenshots or replays.
class DataDir {
public:
    DataDir() {
        std::string name = (std::filesystem::temp_directory_path() / "runestack-bench.XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("no temporary folder for the game's data: " + std::string(std::strerror(errno)));
        path_ = name;
    }
    ~DataDir() {
        engine::Screenshot::waitForWrites();  // nothing is being written into it
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Game {
    DataDir data;  // first: removed after the game has closed
    app::GameApp app;
    headless::HeadlessBackend backend;
    ManagerGame* mg = nullptr;

    explicit Game(std::uint32_t seed) {
        engine::Log::setQuiet(true);
        app::Options o;
        o.headless = true;
        o.seed = seed;
        o.dataDir = data.path().string();
        std::string error;
        if (!app.start(o, &error)) throw std::runtime_error(error);
        for (int i = 0; i < 30 && !ManagerGame::main; ++i) frame();
        mg = ManagerGame::main.get();
        if (!mg) throw std::runtime_error("no block controller");
    }
    void frame() { app.world().frame(backend); }

    // Rows 4 to 7 full of blocks in a pattern without runs, and a falling block.
    void halfFullBoard() {
        for (int r = 4; r < 8; ++r)
            for (int c = 0; c < 8; ++c) place(r, c, (r * 3 + c) % 2 == 0 ? 0 : 1 + (c + r) % 6);
    }
    void place(int r, int c, int v) {
        engine::World& w = app.world();
        engine::Object* b = w.instantiate(*mg->BlockPiece, &mg->BlockPadre->transform());
        b->transform().localPosition = {mg->CalculateXTransform(c), mg->CalculateYTransform(r), 0};
        b->getComponent<game::BlockManager>()->numBlock = v;
        mg->blockTableroValores(r, c) = v;
        mg->blockObjects(r, c) = b;
    }
    void clearBoard() {
        for (engine::Object* b : mg->BlockPadre->transform().childObjects()) app.world().destroy(b);
        for (auto& v : mg->blockTableroValores.cells) v = ManagerGame::vacia;
        for (auto& o : mg->blockObjects.cells) o.reset();
        frame();
    }
};

// One frame of a game in progress: a half-full board, a block falling, nothing clearing.
void BM_FrameFalling(benchmark::State& state) {
    Game g(1);
    g.halfFullBoard();
    g.mg->Activar();
    for (int i = 0; i < 60; ++i) g.frame();
    for (auto _ : state) {
        g.frame();
        if (g.mg->estadoBlock != game::estadBlockTipo::moviendose) {
            state.PauseTiming();
            g.clearBoard();
            g.halfFullBoard();
            for (int i = 0; i < 60; ++i) g.frame();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_FrameFalling);

// One frame of a game in progress while a clearing runs: a half-full board, a run of three
// clearing with its effects, pop-ups and fly-offs, and the collapse after it.
void BM_FrameClearing(benchmark::State& state) {
    Game g(2);
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        g.clearBoard();
        g.halfFullBoard();
        g.place(3, 2, 4);
        g.place(3, 3, 12);
        g.place(3, 4, 20);  // one colour group: a run of three on top of the pile
        game::BlockManager::maxBlock = 25;
        g.mg->estadoBlock = game::estadBlockTipo::encontrando;
        g.mg->startRoutine("findMatch", g.mg->findMatch());
        state.ResumeTiming();
        while (g.mg->estadoBlock != game::estadBlockTipo::nuevo) {
            g.frame();
            ++frames;
        }
    }
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["frames_per_clearing"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FrameClearing)->Unit(benchmark::kMicrosecond);

// A whole game played by the bot, from the first block to the top row.
void BM_WholeBotGame(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto g = std::make_unique<Game>(7);
        app::Bot bot;
        auto* gm = game::ManagerGameSingleton::Instance();
        g->mg->Activar();
        state.ResumeTiming();
        while (gm->gameState() != game::GameState::DIED) {
            g->frame();
            bot.act(g->backend);
            ++frames;
        }
        state.PauseTiming();
        g.reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_game"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["frame"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeBotGame)->Unit(benchmark::kMillisecond)->Iterations(3);

// Resident memory of this process, in KB (from /proc/self/statm).
double residentKB() {
    std::ifstream statm("/proc/self/statm");
    long long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024.0;
}

// Resident memory after 10 and after 2,000 bot games in one process, played through the pages
// as the autoplay mode plays them: what a long session keeps should not grow with the games.
// Takes minutes, so it runs only when asked: RS_BENCH_MEMORY=1 (RS_BENCH_MEMORY_GAMES sets the
// second count).
void BM_ResidentMemoryOverBotGames(benchmark::State& state) {
    const char* n = std::getenv("RS_BENCH_MEMORY_GAMES");
    const int games = n ? std::max(11, std::atoi(n)) : 2000;
    for (auto _ : state) {
        Game g(11);
        auto* gm = game::ManagerGameSingleton::Instance();
        auto waitForPages = [&] {
            for (int i = 0; i < 600 && (game::CPanel::uiAnimation > 0 || !game::ManagerUI::main); ++i) g.frame();
        };
        waitForPages();
        game::ManagerUI* ui = game::ManagerUI::main.get();
        if (!ui) throw std::runtime_error("no page manager");
        double after10 = 0;
        for (int played = 1; played <= games; ++played) {
            ui->ShowPage("Game");
            app::Bot bot;
            for (long f = 0; gm->gameState() != game::GameState::GAMEOVER && f < 1'000'000; ++f) {
                g.frame();
                bot.act(g.backend);
            }
            for (int i = 0; i < 300; ++i) g.frame();  // the last clearing and the count-ups
            waitForPages();
            if (played == 10) after10 = residentKB();
        }
        const double afterAll = residentKB();
        state.counters["rss_after_10_games_MB"] = after10 / 1024.0;
        state.counters["rss_after_" + std::to_string(games) + "_games_MB"] = afterAll / 1024.0;
        state.counters["growth_KB"] = afterAll - after10;
    }
}
const bool kMemoryBenchRegistered = [] {
    if (std::getenv("RS_BENCH_MEMORY"))
        benchmark::RegisterBenchmark("BM_ResidentMemoryOverBotGames", BM_ResidentMemoryOverBotGames)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    return true;
}();

}  // namespace
