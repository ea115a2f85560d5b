// Replays of whole games: recorded bot games played back frame for frame, the command line's
// record and replay, refused files, and the guard that keeps every other clock and random
// source out of the simulation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "app/Bot.h"
#include "app/CommandLine.h"
#include "app/GameApp.h"
#include "engine/render/UI.h"
#include "engine/replay/ReplayBackend.h"
#include "game/core/ManagerGame.h"
#include "game/flow/ManagerGameSingleton.h"
#include "game/ui/BaseContador.h"
#include "game/ui/CPanel.h"
#include "tests/app/IntroSeen.h"
#include "tests/app/ProcessRunner.h"

namespace {

namespace fs = std::filesystem;
using game::GameState;

// The board, the falling block's cell, the score and the phase, folded into one number.
std::uint64_t frameHash() {
    // Values are folded in one at a time by xor and multiply, so their order counts: the same
    // cells in other places give another hash. A frame with no ManagerGame returns 0, so recorded
    // and replayed frames must also agree on when the board exists.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&](std::uint64_t v) { h = (h ^ v) * 1099511628211ull; };
    const game::ManagerGame* mg = game::ManagerGame::main.get();
    if (!mg) return 0;
    for (int v : mg->blockTableroValores.cells) mix(static_cast<std::uint64_t>(v));
    // Column and row share one number, for example x 3 and y 17 give 317. Two cells stay distinct
    // as long as y is within 0 to 99.
    mix(static_cast<std::uint64_t>(mg->posBlockMatriz.x * 100 + mg->posBlockMatriz.y));
    mix(static_cast<std::uint64_t>(mg->estadoBlock));
    mix(static_cast<std::uint64_t>(mg->Level));
    // The score is folded in only while its counter exists, so a counter that appears a frame
    // earlier or later changes the hash too.
    if (const game::BaseContador* c = mg->cBaseContador.get()) mix(static_cast<std::uint64_t>(c->contador));
    mix(static_cast<std::uint64_t>(game::ManagerGameSingleton::Instance()->gameState()));
    return h;
}

// The process id in the path keeps test processes running side by side out of each other's files.
class Replay : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("runestack-replay-test-" + std::to_string(getpid()));
    void SetUp() override {
        // Process ids are reused, so a run that was killed before TearDown may have left a
        // directory of the same name.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// One bot game from the menu to a settled game-over page, recorded; the hashes of every frame.
std::vector<std::uint64_t> recordBotGame(std::uint32_t seed, const fs::path& dataDir, const fs::path& file) {
    testutil::presetIntroSeen(dataDir);  // the menu first, past the first start's how-to-play
    std::vector<std::uint64_t> hashes;
    app::GameApp app;
    app::Options o;
    o.headless = true;
    o.seed = seed;
    o.dataDir = dataDir.string();
    std::string error;
    // The ASSERT macros return without a value and cannot be used in a function that returns one,
    // so failures here are EXPECTs, with an explicit return where going on would dereference null.
    EXPECT_TRUE(app.start(o, &error)) << error;
    headless::HeadlessBackend backend;
    // replayGame passes no seed, screen or settings of its own, only the file's path, so what the
    // game starts from is put into this header.
    engine::replay::Header h;
    h.gameVersion = RS_VERSION;
    h.seed = seed;
    h.screen = app.world().screen();
    h.backend = "headless";
    h.step = backend.stepSeconds();
    {
        // Read before the first frame, so that nothing the game stores while it is played, such as
        // the new best score, gets into the starting state. Without a settings file the string
        // stays empty.
        std::ifstream in(dataDir / "settings.txt", std::ios::binary);
        h.settings.assign(std::istreambuf_iterator<char>(in), {});  // the stored settings it starts from
    }
    engine::replay::Writer writer(h);
    // The test and the bot put their input into backend, while the world runs through recorder,
    // which stands between the two and passes what happens to the writer. A frame run on backend
    // directly would bypass the recording.
    engine::replay::RecordingBackend recorder(backend, writer);
    // One hash follows each recorded frame, so the length of the result is the frame count that
    // the playback has to match.
    auto step = [&] {
        app.world().frame(recorder);
        hashes.push_back(frameHash());
    };
    // Two seconds at 60 Hz for the menu to come up before its button is looked for and measured.
    for (int i = 0; i < 120; ++i) step();
    const engine::Object* play = app.world().find("Canvas/SafeArea/MenuPanel/PlayButton");
    EXPECT_NE(play, nullptr);
    if (!play) return hashes;
    const engine::Rect r = play->getComponent<engine::RectTransform>()->screenRect();
    // The press and the release go to the middle of the button with a frame run after each, so
    // that the game sees them as two separate events. A button at x 100 with width 80 is pressed
    // at x 140.
    backend.mouseDown({r.x + r.width / 2, r.y + r.height / 2});
    step();
    backend.mouseUp({r.x + r.width / 2, r.y + r.height / 2});
    step();
    app::Bot bot;
    auto* gm = game::ManagerGameSingleton::Instance();
    // The limit turns a game that never ends into a failed expectation instead of a hang; at 60 Hz
    // it is about 55 minutes of play. The bot acts after the step, on the board that frame left,
    // and its input is read by the next one.
    for (int i = 0; i < 200000 && gm->gameState() != GameState::GAMEOVER; ++i) {
        step();
        bot.act(backend);
    }
    EXPECT_EQ(gm->gameState(), GameState::GAMEOVER);
    // Five more seconds at 60 Hz put the game-over page into the recording as well.
    for (int i = 0; i < 300; ++i) step();
    EXPECT_TRUE(writer.save(file, &error)) << error;
    return hashes;
}

// The best score is written through the pointer only when the playback has run; if the file cannot
// be opened, the caller keeps the value it started with.
std::vector<std::uint64_t> replayGame(const fs::path& file, float* best) {
    std::vector<std::uint64_t> hashes;
    app::GameApp app;
    app::Options o;
    o.headless = true;
    o.replay = file.string();
    std::string error;
    // Loading comes before start because the options name only the file, and the app has to start
    // from the recorded state.
    EXPECT_TRUE(app.loadReplay(o, &error)) << error;
    EXPECT_TRUE(app.start(o, &error)) << error;
    // The file is opened a second time for a playback the test drives itself, so that it can take
    // a hash after every frame.
    auto reader = engine::replay::Reader::open(file, &error);
    EXPECT_TRUE(reader) << error;
    if (!reader) return hashes;
    engine::replay::ReplayBackend playback(std::move(*reader), nullptr);
    // The recording decides how many frames run, so a wrong length shows up in the caller's
    // comparison of sizes.
    while (!playback.finished()) {
        app.world().frame(playback);
        hashes.push_back(frameHash());
    }
    *best = app.settings().getFloat("scoreMax", -1);
    return hashes;
}

TEST_F(Replay, BotGamesPlayBackEqualFrameByFrame) {
    for (std::uint32_t seed : {1u, 7u, 2024u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const fs::path file = dir / ("bot" + std::to_string(seed) + ".replay");
        const auto recorded = recordBotGame(seed, dir / ("data" + std::to_string(seed)), file);
        float best = -1;
        const auto replayed = replayGame(file, &best);
        // The menu, the click and the game-over page take 120 + 2 + 300 = 422 frames, so passing
        // this means the bot played at least 579.
        ASSERT_GT(recorded.size(), 1000u);
        ASSERT_EQ(replayed.size(), recorded.size());
        // The size itself stands for no difference, and the loop stops at the first one found. The
        // message counts from 1: a mismatch at index 41 is reported as frame 42.
        std::size_t firstDifference = recorded.size();
        for (std::size_t i = 0; i < recorded.size() && firstDifference == recorded.size(); ++i)
            if (recorded[i] != replayed[i]) firstDifference = i;
        EXPECT_EQ(firstDifference, recorded.size()) << "the replay went its own way at frame " << firstDifference + 1;
        std::string error;
        engine::Settings stored(dir / ("data" + std::to_string(seed)) / "settings.txt");
        EXPECT_GT(stored.getFloat("scoreMax", 0), 0) << "the bot scores";
        // The two fallbacks differ, -1 in replayGame and -2 here, so a score missing on both sides
        // does not pass as equal.
        EXPECT_EQ(best, stored.getFloat("scoreMax", -2)) << "the same best score";
    }
}

TEST_F(Replay, TheCommandLineRecordsAndPlaysBackWithTheSameLogAndScore) {
    const std::string file = (dir / "cli.replay").string();
    auto recorded = testutil::runProcess({RS_BINARY, "--verbose", "--headless", "--autoplay", "--seed", "31",
                                          "--data-dir", (dir / "data").string(), "--record", file});
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err.substr(0, 2000);
    // Taken between the two runs, so that the comparison at the end shows what the replay alone
    // did to the file.
    const std::string settingsBefore = [&] {
        std::ifstream in(dir / "data" / "settings.txt");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }();
    auto replayed = testutil::runProcess({RS_BINARY, "--verbose", "--replay", file, "--headless", "--fast"});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err.substr(0, 2000);
    EXPECT_EQ(replayed.err, recorded.err) << "every log line, in order";
    std::smatch m;
    // A match result points into the string it was searched in, so the searches run on a string
    // that outlives m.
    const std::string& out = recorded.out;
    ASSERT_TRUE(std::regex_search(out, m, std::regex("game 1 score (\\d+) blocks \\d+ best (\\d+)"))) << out;
    // The newline picks the line that begins with best, not the one inside the game's line.
    // Without such a line the value is a question mark, which can never equal the digits of the
    // replay's output.
    const std::string best = std::regex_search(out, m, std::regex("\nbest (\\d+)")) ? m[1].str() : "?";
    std::smatch r;
    ASSERT_TRUE(std::regex_search(replayed.out, r, std::regex("^score (\\d+) best (\\d+) frames (\\d+)\n$")))
        << replayed.out;
    // The search for the best score has overwritten m, so the game's score is looked up again.
    std::regex_search(out, m, std::regex("game 1 score (\\d+)"));
    EXPECT_EQ(r[1].str(), m[1].str()) << "the final score";
    EXPECT_EQ(r[2].str(), best) << "the best score";
    std::ifstream in(dir / "data" / "settings.txt");
    std::stringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), settingsBefore) << "a replay leaves the player's stored settings alone";
}

TEST_F(Replay, ARefusedFileIsOneLineAndNothingPlays) {
    const std::string file = (dir / "short.replay").string();
    ASSERT_EQ(testutil::runProcess({RS_BINARY, "--verbose", "--headless", "--frames", "200", "--seed", "1",
                                    "--data-dir", (dir / "data").string(), "--record", file})
                  .exitCode,
              0);
    // The cut leaves a file that was valid until then. If it had 1000 bytes, the expected message
    // says 993 of 1000.
    fs::resize_file(file, fs::file_size(file) - 7);
    for (const char* mode : {"--headless", "--software-renderer"}) {
        auto r = testutil::runProcess({RS_BINARY, "--verbose", "--replay", file, mode});
        EXPECT_EQ(r.exitCode, 1) << mode;
        // The whole error output is compared, so even with --verbose a single log line before or
        // after the refusal fails the test.
        EXPECT_EQ(r.err, "runestack: " + file + ": truncated: " + std::to_string(fs::file_size(file)) + " of " +
                             std::to_string(fs::file_size(file) + 7) + " bytes\n")
            << mode;
        EXPECT_EQ(r.out, "") << mode;
    }
}

TEST(ReplayOptions, AreParsedAndRefusedWhereTheyDoNotFit) {
    auto ok = app::parseCommandLine({"--replay", "a.replay", "--headless", "--fast"});
    ASSERT_EQ(ok.error, "");
    EXPECT_EQ(ok.options.replay, "a.replay");
    EXPECT_TRUE(ok.options.fast);
    EXPECT_EQ(app::parseCommandLine({"--record", "b.replay"}).options.record, "b.replay");
    // The window's fixed step, paced or not, and a replay in the window without pacing.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--fixed-step"},
                                                 {"--fixed-step", "--fast", "--record", "b"},
                                                 {"--replay", "a", "--fast"}}) {
        const auto fine = app::parseCommandLine(args);
        EXPECT_EQ(fine.error, "") << args.size();
        // The flag follows the first argument: set in the first two cases, and not switched on by
        // --replay with --fast in the third.
        EXPECT_EQ(fine.options.fixedStep, args[0] == "--fixed-step");
    }
    // Each text is only the start of the expected message, since the check below compares a
    // prefix.
    const std::pair<std::vector<std::string>, const char*> bad[] = {
        {{"--record"}, "--record needs a value"},
        {{"--replay", ""}, "--replay wants a file"},
        {{"--replay", "a", "--record", "b"}, "--record and --replay do not go together"},
        {{"--replay", "a", "--autoplay"}, "--replay plays recorded input"},
        {{"--fast"}, "--fast goes with --replay FILE or --fixed-step"},
        {{"--headless", "--fast"}, "--fast goes with --replay FILE or --fixed-step"},
        {{"--headless", "--fixed-step"}, "--fixed-step is for the window; --headless always runs a fixed 60 Hz clock"},
    };
    for (const auto& [args, error] : bad)
        EXPECT_EQ(app::parseCommandLine(args).error.rfind(error, 0), 0u) << app::parseCommandLine(args).error;
}

// Only the engine's clock and the seeded source may steer the game. Everything under engine/
// and game/ is read (comments aside) for the machine's clocks and for other random sources.
// The seeded source itself may hold a generator; so may a component's private stream with a
// constant or scene-derived seed (the camera shake, the test ad network, particle effects): it
// is part of the program, the same in every run, and keeps the game's seeded stream untouched.
TEST(Determinism, TheSimulationReadsNoOtherClockOrRandomSource) {
    // The word boundary lets a name such as operand pass while rand and srand are caught. A bare
    // time call counts only with a null, zero or address argument, so a method time(t) is left
    // alone.
    const std::regex forbidden(
        R"(std::chrono|<chrono>|steady_clock|system_clock|high_resolution_clock|random_device|\bs?rand\s*\(|)"
        R"(std::time\b|::time\s*\(|\btime\s*\(\s*(nullptr|NULL|0|&)|clock_gettime|gettimeofday|std::clock\b|)"
        R"(SDL_GetTicks|SDL_GetPerformanceCounter|std::mt19937|minstd_rand|default_random_engine|ranlux|knuth_b)");
    // Accepts a declaration with no seed or with a number: rng{7} passes, rng{seed} does not.
    const std::regex constantSeed(R"(std::minstd_rand \w+(\{\d+\})?;)");
    // The frame statistics (--frame-stats) read the clocks to report where the time went; what
    // they read is only printed, and nothing of the game reads them.
    const std::set<std::string> allowed = {"engine/random.h", "engine/random.cpp", "engine/time/FrameStats.cpp"};
    std::vector<std::string> found;
    int files = 0;
    for (const char* root : {"engine", "game"})
        for (const auto& e : fs::recursive_directory_iterator(fs::path(RS_SOURCE_DIR) / root)) {
            if (!e.is_regular_file() || (e.path().extension() != ".cpp" && e.path().extension() != ".h")) continue;
            const std::string rel = fs::relative(e.path(), RS_SOURCE_DIR).string();
            // Counted before the allowed files are skipped; the total guards against a scan that
            // finds nothing to read and so passes.
            ++files;
            if (allowed.count(rel)) continue;
            std::ifstream in(e.path());
            std::string line;
            for (int n = 1; std::getline(in, line); ++n) {
                // Without a comment find returns npos, and substr then keeps the whole line.
                const std::string code = line.substr(0, line.find("//"));
                if (std::regex_search(code, forbidden) && !std::regex_search(code, constantSeed))
                    found.push_back(rel + ":" + std::to_string(n) + ": " + line);
            }
        }
    EXPECT_GT(files, 50);
    std::string list;
    for (const auto& f : found) list += f + "\n";
    EXPECT_TRUE(found.empty()) << list;
}

}  // namespace
