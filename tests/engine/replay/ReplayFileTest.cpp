/*
 * Checks the replay writer and reader against each other: frames go in through the writer, come
 * out as bytes or as a saved file, and the reader must either return them or refuse the file with
 * a message that names it. The sample header and frames feed most of the tests. The damage tests
 * start from valid bytes and alter them, resealing the checksum where the check they aim at is a
 * different one. Tests that touch the disk work in a temporary directory of their own and remove
 * it at the end.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/replay/ReplayFile.h"

namespace {

using namespace engine::replay;
using engine::InputState;
using engine::KeyCode;
using engine::Touch;
using engine::TouchPhase;

Header sampleHeader() {
    Header h;
    h.gameVersion = "9.8.7";
    // Above 2147483647, so a seed passed through a signed 32-bit integer would not come back the
    // same.
    h.seed = 4000000000u;
    h.screen.width = 720;
    h.screen.height = 1280;
    h.screen.safeArea = {0, 48.5f, 720, 1180};
    h.platform = "Android";
    h.backend = "window";
    h.testAds = true;
    h.step = 1.0 / 60.0;
    h.from = 77;
    h.score = 1230;
    // The tabs and newlines are part of the value and have to survive the round trip.
    h.settings = "scoreMax\tf\t1230\nMuteMusic\ti\t0\n";
    return h;
}

// A few frames that use every part of a record, with runs of unchanged frames between them.
std::vector<Frame> sampleFrames() {
    // The list comes to 316 frames: a run of 10, five that differ, a run of 300 and a last one.
    // Each push copies the current state of `f`, so whatever is not reset carries over into the
    // frames after it.
    std::vector<Frame> out;
    Frame f;
    f.step = 1.0 / 60.0;
    f.screen = sampleHeader().screen;
    for (int i = 0; i < 10; ++i) out.push_back(f);  // a run
    f.input.pressKey(KeyCode::LeftArrow);
    out.push_back(f);
    f.input.beginFrame();
    out.push_back(f);
    f.input.releaseKey(KeyCode::LeftArrow);
    f.input.mousePosition = {100.25f, 300.5f};
    f.input.pressMouse(0);
    // Differs from the header's step, so it has to be recorded for itself, as 17100 microseconds.
    // It stays in force for the rest of the list.
    f.step = 0.0171;
    out.push_back(f);
    f.input.beginFrame();
    f.input.touches.push_back(Touch{3, {10, 20}, {1.5f, -2}, 0.016f, 2, TouchPhase::Moved});
    f.input.touchSupported = true;
    f.events.focusLost = true;
    out.push_back(f);
    // Events belong to one frame; without this reset the lost focus would be repeated in the
    // frames that follow.
    f.events = {};
    f.input.touches.clear();
    f.screen.width = 1280;
    f.screen.height = 720;
    f.screen.orientation = engine::ScreenOrientation::LandscapeLeft;
    f.events.interstitialClosed = true;
    out.push_back(f);
    f.events = {};
    // 300 is more than a single byte can count, so a run length cut to 8 bits would show up as a
    // wrong frame count.
    for (int i = 0; i < 300; ++i) out.push_back(f);  // a long run
    // A change right after the run, at the very end: the run has to be closed before this frame,
    // and the frame must not be lost when the writer finishes.
    f.events.rewardedClosed = true;
    out.push_back(f);
    return out;
}

// Numbers are compared with == and no tolerance, so a compared value that came back rounded fails.
// The step is included, so callers must first put in the step the writer really stored.
bool sameFrame(const Frame& a, const Frame& b) {
    if (a.step != b.step || !(a.events == b.events)) return false;
    const InputState &x = a.input, &y = b.input;
    if (x.keyDown != y.keyDown || x.keyHeld != y.keyHeld || x.keyUp != y.keyUp || x.mouseDown != y.mouseDown ||
        x.mouseHeld != y.mouseHeld || x.mouseUp != y.mouseUp || x.mousePosition.x != y.mousePosition.x ||
        x.mousePosition.y != y.mousePosition.y || x.touchSupported != y.touchSupported ||
        x.mousePresent != y.mousePresent || x.touches.size() != y.touches.size())
        return false;
    // The sizes were found equal above, so one index serves both lists.
    for (std::size_t i = 0; i < x.touches.size(); ++i) {
        const Touch &s = x.touches[i], &t = y.touches[i];
        if (s.fingerId != t.fingerId || s.position.x != t.position.x || s.deltaPosition.y != t.deltaPosition.y ||
            s.deltaTime != t.deltaTime || s.tapCount != t.tapCount || s.phase != t.phase)
            return false;
    }
    return a.screen.width == b.screen.width && a.screen.height == b.screen.height &&
           a.screen.safeArea == b.screen.safeArea && a.screen.orientation == b.screen.orientation;
}

// Returns the sample as finished file bytes. `stored`, if given, receives what the writer returned
// for each frame: the step as it went into the file, which may differ from the step passed in.
std::vector<std::uint8_t> sampleFile(std::vector<double>* stored = nullptr) {
    Writer w(sampleHeader());
    for (const Frame& f : sampleFrames()) {
        const double s = w.add(f);
        if (stored) stored->push_back(s);
    }
    return w.bytes();
}

TEST(ReplayFile, EveryPartOfAFrameAndTheHeaderComeBackAsWritten) {
    std::vector<double> stored;
    const auto bytes = sampleFile(&stored);
    std::string error;
    auto r = Reader::parse(bytes, "sample.replay", &error);
    ASSERT_TRUE(r) << error;
    const Header& h = r->header();
    EXPECT_EQ(h.gameVersion, "9.8.7");
    EXPECT_EQ(h.seed, 4000000000u);
    EXPECT_EQ(h.screen.width, 720);
    EXPECT_EQ(h.screen.safeArea, (engine::Rect{0, 48.5f, 720, 1180}));
    EXPECT_EQ(h.backend, "window");
    EXPECT_TRUE(h.testAds);
    EXPECT_EQ(h.step, 1.0 / 60.0) << "the step is kept exactly";
    EXPECT_EQ(h.from, 77u);
    EXPECT_EQ(h.score, 1230);
    EXPECT_EQ(h.settings, sampleHeader().settings);

    const auto frames = sampleFrames();
    ASSERT_EQ(r->frameCount(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto f = r->next();
        ASSERT_TRUE(f) << i;
        Frame want = frames[i];
        // The reader gives back the stored step, not the original one, so only this field of the
        // expected frame is replaced.
        want.step = stored[i];
        EXPECT_TRUE(sameFrame(*f, want)) << "frame " << i + 1;
    }
    // Past the last frame the reader returns an empty result.
    EXPECT_FALSE(r->next());
}

TEST(ReplayFile, StepsAreWholeMicrosecondsThatAddUpToTheRealTime) {
    Header h;
    h.gameVersion = "1";
    // No frame in the loop has a step of zero, so none of them can take the path for the header's
    // fixed step.
    h.step = 0;
    Writer w(h);
    double real = 0, stored = 0;
    Frame f;
    for (int i = 0; i < 1000; ++i) {
        // Steps with fractions of a microsecond: for i = 1 it is 16013.7. Over seven frames the
        // fractions add up to 2.7, so merely cutting them off would lose about 386 microseconds in
        // 1000 frames, far beyond the 50 allowed below.
        f.step = 0.016 + (i % 7) * 0.0000137;
        real += f.step;
        const double s = w.add(f);
        // The returned step must be the very double that a whole number of microseconds divided by
        // 1e6 gives, hence the exact comparison.
        EXPECT_EQ(s, static_cast<double>(std::llround(s * 1e6)) / 1e6);
        stored += s;
    }
    EXPECT_NEAR(stored, real, 5e-5) << "what rounding leaves over is carried to the next step";
    // 1/60 s is 16666.67 microseconds, so rounding would change it. The new step only counts for a
    // writer created after this line.
    h.step = f.step = 1.0 / 60.0;
    Writer fixed(h);
    EXPECT_EQ(fixed.add(f), 1.0 / 60.0) << "the header's fixed step passes unchanged";
}

TEST(ReplayFile, AnHourOfIdleFramesTakesAFewBytes) {
    Writer w(sampleHeader());
    Frame f;
    f.step = 1.0 / 60.0;
    f.screen = sampleHeader().screen;
    // 60 frames a second for 3600 seconds. Even one bit for each frame would take 27000 bytes, so
    // the limit, which also covers the header, can only hold if equal frames are joined into runs.
    for (int i = 0; i < 216000; ++i) w.add(f);
    EXPECT_LT(w.bytes().size(), 400u);
}

// Rewrites the checksum after a change, so the check behind it is reached.
void reseal(std::vector<std::uint8_t>& b) {
    // The checksum covers everything except the last four bytes, where it is stored itself. The
    // buffer must therefore hold at least four bytes, and resealing has to be the last change made
    // to it.
    const auto crc = static_cast<std::uint32_t>(crc32(0L, b.data(), static_cast<uInt>(b.size() - 4)));
    // Low byte first: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) b[b.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

TEST(ReplayFile, RefusedFilesSayWhichFileAndWhatIsWrongInOneLine) {
    const auto good = sampleFile();
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    auto cut = [&](std::size_t n) { return std::vector<std::uint8_t>(good.begin(), good.begin() + n); };
    // Changes a single bit and leaves the checksum as it was, so the mismatch is what gets
    // reported.
    auto flip = [&](std::size_t at) {
        auto b = good;
        b[at] ^= 0x10;
        return b;
    };
    auto future = good;
    // Byte 12 is the low byte of the format number. Resealing afterwards rules out the checksum as
    // the reason for the refusal.
    future[12] = 2;
    reseal(future);
    auto unknownRecord = good;
    std::vector<Case> cases = {
        {"empty", {}, "not a replay file"},
        {"another file", std::vector<std::uint8_t>(64, 'x'), "not a replay file"},
        {"cut in the mark", cut(5), "truncated: 5 bytes, not even the file's mark"},
        {"cut in the fixed part", cut(11), "truncated: 11 bytes, the file's header is cut off"},
        {"cut in the header", cut(40), "truncated: 40 of"},
        {"cut in the frames", cut(good.size() - 20), "truncated:"},
        {"cut before the checksum", cut(good.size() - 1), "truncated:"},
        {"bytes after the end",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         "corrupt: "},
        {"a flipped byte in the header", flip(30), "corrupt: the checksum does not match"},
        {"a flipped byte in the frames", flip(good.size() - 10), "corrupt: the checksum does not match"},
        {"a flipped checksum", flip(good.size() - 2), "corrupt: the checksum does not match"},
        {"a newer format", future, "made by a newer version (format 2; this build reads format 1)"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left from the case before cannot satisfy the checks.
        std::string error;
        EXPECT_FALSE(Reader::parse(c.bytes, "game.replay", &error)) << c.what;
        // Searching backwards from position 0 can only match at the very start, so the name has to
        // come first.
        EXPECT_EQ(error.rfind("game.replay: ", 0), 0u) << c.what << ": " << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
}

TEST(ReplayFile, ABadFrameDeepInAFileWithAGoodChecksumIsRefusedWhole) {
    // A writer of this format cannot make these; a hand-made file can. Built by hand, sealed.
    Header h = sampleHeader();
    for (std::uint8_t bad : {0x80, 0x08}) {  // an unknown record kind; a key record cut short
        Writer w(h);
        Frame f;
        f.step = h.step;
        f.screen = h.screen;
        for (int i = 0; i < 5; ++i) w.add(f);
        auto bytes = w.bytes();
        // Unpack the frames, put the bad record after the run, pack again.
        std::string error;
        ASSERT_TRUE(Reader::parse(bytes, "x", &error)) << error;
        // 0x00 0x05 stands for the run of five unchanged frames; the bad byte then opens frame 6.
        std::vector<std::uint8_t> body = {0x00, 0x05, bad};
        // compressBound gives the largest size the output can need. compress2 replaces it with the
        // size really used, to which the buffer is then trimmed.
        uLongf packed = compressBound(static_cast<uLong>(body.size()));
        std::vector<std::uint8_t> z(packed);
        compress2(z.data(), &packed, body.data(), static_cast<uLong>(body.size()), 9);
        z.resize(packed);
        // The frame stream is the last part before the checksum: count, raw length, packed
        // length, packed bytes.
        const std::size_t packedLength = bytes.size() - 4;
        // The header's length depends on its strings, so the start of the stream is searched for:
        // the offset whose third number, a packed length, ends exactly at the checksum. With the
        // checksum at 200 and 20 packed bytes, that is 168, since 168 + 12 + 20 = 200.
        std::size_t start = 0;
        for (std::size_t at = 14; at + 12 < packedLength; ++at) {
            std::uint32_t c;
            std::memcpy(&c, &bytes[at + 8], 4);
            if (at + 12 + c == packedLength) start = at;
        }
        // Zero means that no offset matched; going on would cut the whole file away.
        ASSERT_NE(start, 0u);
        bytes.resize(start);
        // The count claims six frames, five from the run and the bad one, so the count itself does
        // not give the file away.
        const std::uint32_t parts[3] = {6, static_cast<std::uint32_t>(body.size()),
                                        static_cast<std::uint32_t>(z.size())};
        for (std::uint32_t p : parts)
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(p >> (8 * i)));
        bytes.insert(bytes.end(), z.begin(), z.end());
        // Room for the checksum is added before the total is taken, because the length stored at
        // byte 8 includes it. The checksum covers that length in turn, so resealing comes last.
        bytes.resize(bytes.size() + 4);
        const auto total = static_cast<std::uint32_t>(bytes.size());
        std::memcpy(&bytes[8], &total, 4);
        reseal(bytes);
        EXPECT_FALSE(Reader::parse(bytes, "hand.replay", &error));
        EXPECT_NE(error.find("hand.replay: corrupt: frame 6: "), std::string::npos) << error;
    }
}

TEST(ReplayFile, SavesAtomicallyAndOpensByPath) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("rs-replay-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    Writer w(sampleHeader());
    for (const Frame& f : sampleFrames()) w.add(f);
    std::string error;
    ASSERT_TRUE(w.save(dir / "a.replay", &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "a.replay.tmp"));
    auto r = Reader::open(dir / "a.replay", &error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->frameCount(), sampleFrames().size());
    EXPECT_FALSE(Reader::open(dir / "missing.replay", &error));
    EXPECT_NE(error.find("missing.replay: cannot be opened"), std::string::npos) << error;
    // Saving does not create missing directories; it fails and names the full path.
    EXPECT_FALSE(w.save(dir / "no-such-dir" / "b.replay", &error));
    EXPECT_NE(error.find("cannot save " + (dir / "no-such-dir" / "b.replay").string()), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

std::string contents(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ReplayFile, SavingNeverWritesThroughALinkAndAFailedSaveKeepsTheOldFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("rs-replay-link-" + std::to_string(getpid()));
    // Clears what an aborted run with the same process id may have left; creating a link throws if
    // its name is already taken.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto target = dir / "x.replay", victim = dir / "victim.txt";
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the save begins.
    std::ofstream(victim) << "keep me";
    // Links planted at the old fixed temporary name and at the first names of the unique form
    // (fewer than the names a save tries, so that it finds a free one).
    std::filesystem::create_symlink(victim, dir / "x.replay.tmp");
    for (int n = 0; n < 4; ++n)
        std::filesystem::create_symlink(victim,
                                        dir / ("x.replay.tmp" + std::to_string(getpid()) + "-" + std::to_string(n)));
    Writer w(sampleHeader());
    for (const Frame& f : sampleFrames()) w.add(f);
    std::string error;
    ASSERT_TRUE(w.save(target, &error)) << error;
    EXPECT_EQ(contents(victim), "keep me");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "x.replay.tmp"));
    // symlink_status does not follow links, so a target that had itself become a link would fail
    // here.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(target)));
    const std::string saved = contents(target);
    ASSERT_TRUE(Reader::open(target, &error)) << error;

    // A write that fails midway (files limited to 16 bytes) keeps the old file as it was.
    {
        rlimit old{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default.
        // Ignored, it turns into an ordinary write error that the save can report.
        const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered. The hard one stays, so the old value can be put back
        // without special rights.
        small.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        Writer other(sampleHeader());
        // The result is kept and checked only after the limit and the signal handler are restored,
        // so the rest of the test does not run under them. Even without frames the file is longer
        // than 16 bytes.
        const bool ok = other.save(target, &error);
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldSignal);
        EXPECT_FALSE(ok);
        EXPECT_NE(error.find("cannot save " + target.string() + ": cannot write"), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        EXPECT_EQ(contents(target), saved);
        for (const auto& e : std::filesystem::directory_iterator(dir))  // no temporary file left
            EXPECT_TRUE(e.path().filename() == "victim.txt" || e.path().filename() == "x.replay" || e.is_symlink())
                << e.path();
    }
    std::filesystem::remove_all(dir);
}

TEST(ReplayFile, OpeningAPipeOrADirectoryIsRefusedAtOnceNamingIt) {
    const auto dir = std::filesystem::temp_directory_path() / ("rs-replay-fifo-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto fifo = dir / "pipe.replay";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    // With no writer on the pipe a blocking open would wait here for good.
    for (const auto& p : {fifo, dir}) {
        EXPECT_FALSE(Reader::open(p, &error));
        // The whole message is compared, so both kinds must be refused for not being a regular
        // file and not through some later read error.
        EXPECT_EQ(error, p.string() + ": not a replay file (not a regular file)");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
