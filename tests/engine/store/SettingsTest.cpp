/*
 * Checks a line-based settings store and the choice of its data and cache directories, partly on
 * real files in a temporary directory and partly on an in-memory file system that can be told to
 * fail. Many tests change a Settings object, save or flush it, then build another object on the
 * same path to see what really reached storage. Since the file is read during construction, a
 * LogCapture has to exist before the Settings whose load messages it should hold.
 * Log::clearCapture then drops those messages, so that a later count covers one step alone.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/store/AppDirs.h"
#include "engine/store/Settings.h"
#include "tests/support/FakeFileSystem.h"

namespace fs = std::filesystem;
using engine::AppDirs;
using engine::Log;
using engine::LogCapture;
using engine::Settings;

namespace {

// Directory iteration has no defined order, so the names are sorted to let callers compare against
// a literal list. It does not descend: a subdirectory counts as one name, and a link is listed
// under its own name.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Binary mode keeps every byte as stored, which the exact comparisons need. A file that cannot be
// opened gives an empty string rather than an error, so check existence separately where empty
// contents would be a valid answer.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Comparing bit patterns tells apart floats that == calls equal: 0.0f is 0x00000000 while -0.0f is
// 0x80000000. It also rules out a value that is merely close after the trip through text.
std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

class SettingsTest : public ::testing::Test {
protected:
    // mkdtemp overwrites the X characters in place, so tmpl must be a writable string and dir may
    // be taken from it only after the call. Each test gets its own directory, and nothing creates
    // settings.txt in it here, so a test starts with no file.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "rs-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        file = dir / "settings.txt";
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
    fs::path file;
};

TEST_F(SettingsTest, RoundTripsEveryTypeBitExact) {
    const std::vector<std::pair<std::string, int>> ints = {
        {"zero", 0}, {"minus one", -1}, {"min", INT_MIN}, {"max", INT_MAX}};
    // These are values that decimal text easily damages: 0.1f and 1/3 have no exact short decimal
    // form, the denormal and FLT_MAX sit at the ends of the finite range, and negative zero and
    // infinity need their sign kept.
    const std::vector<std::pair<std::string, float>> floats = {
        {"tenth", 0.1f},
        {"tiny", 1e-30f},
        {"negative zero", -0.0f},
        {"denormal", std::numeric_limits<float>::denorm_min()},
        {"largest", FLT_MAX},
        {"third", 1.0f / 3.0f},
        {"minus infinity", -std::numeric_limits<float>::infinity()}};
    // The explicit length 3 keeps the NUL inside the string, where a plain literal would stop at
    // "a". The UTF-8 literal is split because a hex escape takes as many hex digits as follow:
    // written in one piece, \xb1 would swallow the next "a".
    const std::vector<std::pair<std::string, std::string>> strings = {{"empty", ""},
                                                                      {"player name", "Ana Row"},
                                                                      {"controls", "line one\nline two\ttabbed\r"},
                                                                      {"escapes", "back\\slash \\x41 \\\\"},
                                                                      {"nul", std::string("a\0b", 3)},
                                                                      {"utf8",
                                                                       "ma\xc3\xb1"
                                                                       "ana \xe2\x98\x85"},
                                                                      {"junk bytes", "\x01\x7f\xff\xfe"}};

    {
        Settings s(file);
        for (const auto& [k, v] : ints) s.setInt(k, v);
        for (const auto& [k, v] : floats) s.setFloat(k, v);
        // The "s " prefix gives the strings keys of their own. Setting a key with another type
        // replaces the earlier value, so a name shared with the numbers above would lose one of
        // the two entries.
        for (const auto& [k, v] : strings) s.setString("s " + k, v);
        // Keys with characters that the format itself uses.
        s.setInt("key with \\x41 and \\\\", 7);
        s.setInt("  padded key  ", 8);
        EXPECT_TRUE(s.dirty());
        ASSERT_TRUE(s.save());
        EXPECT_FALSE(s.dirty());
    }

    LogCapture cap;
    // The first object is gone by now, so these values can only come from the file. The defaults
    // below (12345, 9.0f, "default") differ from every stored value, which makes a lost key show
    // up as a mismatch.
    Settings s(file);
    EXPECT_TRUE(cap.lines().empty());
    for (const auto& [k, v] : ints) EXPECT_EQ(s.getInt(k, 12345), v) << k;
    for (const auto& [k, v] : floats) EXPECT_EQ(bits(s.getFloat(k, 9.0f)), bits(v)) << k;
    for (const auto& [k, v] : strings) EXPECT_EQ(s.getString("s " + k, "default"), v) << k;
    EXPECT_EQ(s.getInt("key with \\x41 and \\\\"), 7);
    EXPECT_EQ(s.getInt("  padded key  "), 8);
    // The spaces around a key are part of it. If loading trimmed them, this shorter key would
    // exist and the padded lookup above would fall back to its default.
    EXPECT_FALSE(s.hasKey("padded key"));
    EXPECT_FALSE(s.dirty());

    // NaN has no exact bits to keep across to_chars, but it must stay a NaN.
    s.setFloat("nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(s.save());
    EXPECT_TRUE(std::isnan(Settings(file).getFloat("nan")));
}

TEST_F(SettingsTest, FileFormatIsStable) {
    {
        Settings s(file);
        s.setInt("best score", 12000);
        s.setFloat("master vol", 0.8f);
        s.setString("name", "A\\B\nC");
        ASSERT_TRUE(s.save());
    }
    // Existing players' files depend on this text, so a change here is a change of format. Fields
    // are split by tabs, a backslash in a value is doubled and a newline becomes \x0a, so "A\B",
    // newline, "C" stays on one line. The closing "end 3" counts the entries.
    EXPECT_EQ(readBytes(file),
              "runestack-settings 1\n"
              "int\tbest score\t12000\n"
              "float\tmaster vol\t0.8\n"
              "string\tname\tA\\\\B\\x0aC\n"
              "end 3\n");
    EXPECT_FALSE(fs::exists(dir / "settings.txt.tmp"));
}

TEST_F(SettingsTest, DefaultsTypeMismatchAndDeletion) {
    // One capture spans all three Settings objects, so the check at the end also shows that type
    // mismatches, deletions and loading a file without entries log nothing.
    LogCapture cap;
    {
        Settings s(file);
        EXPECT_TRUE(cap.lines().empty()) << "a missing file is normal";
        EXPECT_EQ(s.getInt("nope", 5), 5);
        EXPECT_EQ(s.getFloat("nope", 2.5f), 2.5f);
        EXPECT_EQ(s.getString("nope", "dflt"), "dflt");
        EXPECT_FALSE(s.hasKey("nope"));

        s.setFloat("vol", 0.5f);
        s.setInt("count", 3);
        s.setString("name", "x");
        // A read with the wrong type returns the caller's default and converts nothing: 0.5f does
        // not become 0, and the int 3 does not become 3.0f. The key still exists, so hasKey and a
        // typed read can disagree.
        EXPECT_EQ(s.getInt("vol", -1), -1);
        EXPECT_EQ(s.getString("vol", "d"), "d");
        EXPECT_EQ(s.getFloat("count", -1.0f), -1.0f);
        EXPECT_EQ(s.getInt("name", -1), -1);
        EXPECT_TRUE(s.hasKey("vol"));

        // Setting with another type replaces the value and its type.
        s.setInt("vol", 9);
        EXPECT_EQ(s.getInt("vol"), 9);
        EXPECT_EQ(s.getFloat("vol", -1.0f), -1.0f);

        s.deleteKey("count");
        EXPECT_FALSE(s.hasKey("count"));
        ASSERT_TRUE(s.save());
    }
    {
        Settings s(file);
        EXPECT_EQ(s.getInt("vol"), 9);
        EXPECT_FALSE(s.hasKey("count"));
        EXPECT_EQ(s.getString("name"), "x");
        // After deleteAll the save still has to write: the file on disk holds the old entries
        // until an empty set replaces them. The object built next would otherwise find "vol" and
        // "name" again.
        s.deleteAll();
        EXPECT_FALSE(s.hasKey("vol"));
        ASSERT_TRUE(s.save());
    }
    Settings s(file);
    EXPECT_FALSE(s.hasKey("vol"));
    EXPECT_FALSE(s.hasKey("name"));
    EXPECT_TRUE(cap.lines().empty());
}

TEST_F(SettingsTest, RefusesBadKeys) {
    Settings s(file);
    // Tab and newline are the file's own separators, and NUL and the empty key are refused along
    // with them. The explicit length is needed to get the NUL into the key instead of ending it at
    // "a".
    const std::vector<std::string> badKeys = {"", "a\nb", "a\tb", std::string("a\0b", 3), "\n"};
    for (const auto& key : badKeys) {
        SCOPED_TRACE(testing::PrintToString(key));
        EXPECT_THROW(s.setInt(key, 1), std::invalid_argument);
        EXPECT_THROW(s.setFloat(key, 1.0f), std::invalid_argument);
        EXPECT_THROW(s.setString(key, "v"), std::invalid_argument);
        // Only the setters throw. Asking about a bad key is allowed and answers false, and after
        // all the refusals the store is still clean, so a throwing setter leaves nothing half
        // changed.
        EXPECT_FALSE(s.hasKey(key));
    }
    EXPECT_FALSE(s.dirty());
    s.setInt("a\rb", 1);  // other control bytes are escaped, not refused
    ASSERT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getInt("a\rb"), 1);
}

TEST_F(SettingsTest, DirtyTracksRealChangesOnly) {
    Settings s(file);
    EXPECT_FALSE(s.dirty());
    // Saving a clean store returns true without creating a file, so true means "nothing is left to
    // write", not "a file exists".
    EXPECT_TRUE(s.save()) << "nothing to write is not a failure";
    EXPECT_FALSE(fs::exists(file));

    s.setInt("a", 1);
    s.setFloat("f", 0.0f);
    EXPECT_TRUE(s.dirty());
    s.flushIfDirty();
    EXPECT_FALSE(s.dirty());
    ASSERT_TRUE(fs::exists(file));

    // Unchanged values and deletes of absent keys leave the disk current...
    s.setInt("a", 1);
    s.setFloat("f", 0.0f);
    s.deleteKey("absent");
    EXPECT_FALSE(s.dirty());
    // Removing the file is the probe: had one of the three calls above marked the store dirty, the
    // flush would bring the file back.
    fs::remove(file);
    s.flushIfDirty();
    EXPECT_FALSE(fs::exists(file)) << "a clean store must not write";

    // ...but -0 is a different stored value from +0.
    s.setFloat("f", -0.0f);
    EXPECT_TRUE(s.dirty());
    ASSERT_TRUE(s.save());
    // The default 1.0f has no sign bit, so a missing key cannot pass for the stored -0.
    EXPECT_TRUE(std::signbit(Settings(file).getFloat("f", 1.0f)));
}

TEST_F(SettingsTest, DestructorWritesPendingChanges) {
    {
        Settings s(file);
        s.setInt("best score", 77);
    }
    // No save or flush is called above. The value reaches the file only because the inner scope
    // ends and destroys the dirty object before this one reads.
    EXPECT_EQ(Settings(file).getInt("best score"), 77);
}

struct CorruptCase {
    const char* name;
    std::string bytes;  // file contents; unused when makeDirectory is set
    bool makeDirectory = false;
    // Matched as a substring, so a case may give only the start of the message.
    const char* detail;  // what the log line must say
};

// Four lines: the header, two entries and an end line counting 2. The cases below cut or extend
// this text, so their expected line numbers change with it.
std::string validFile() {
    return "runestack-settings 1\nint\tbest\t10\nint\tlevel\t3\nend 2\n";
}

std::vector<CorruptCase> corruptCases() {
    const std::string good = validFile();
    return {
        {"binary junk", std::string("\x89PNG\r\n\x1a\n\0\0\xff", 11), false, "line 1: not a settings file header"},
        {"truncated before end marker", good.substr(0, good.find("end")), false,
         "no end marker; the file was cut short"},
        {"truncated mid-line", good.substr(0, good.find("level") + 3), false,
         "line 3: cut short (no line end, no end marker)"},
        {"end line without line end", good.substr(0, good.size() - 1), false, "line 4: cut short"},
        {"entry lost before end marker", "runestack-settings 1\nint\tbest\t10\nend 2\n", false,
         "line 3: end marker counts 2 entries, 1 were read"},
        {"text without line end", "hello", false, "line 1: not a settings file header"},
        {"wrong header", "settings 1\nint\tbest\t10\nend 1\n", false, "line 1: not a settings file header"},
        {"future version", "runestack-settings 2\nend 0\n", false, "line 1: unsupported version"},
        {"empty file", "", false, "empty file"},
        {"bad int", "runestack-settings 1\nint\tbest\t1x\nend 1\n", false, "line 2: bad int value"},
        {"int overflow", "runestack-settings 1\nint\tbest\t99999999999\nend 1\n", false, "line 2: bad int value"},
        {"bad escape", "runestack-settings 1\nstring\tname\t\\q\nend 1\n", false, "line 2: bad string value"},
        {"unknown type", "runestack-settings 1\nbool\tflag\t1\nend 1\n", false, "line 2: unknown type"},
        {"duplicate key", "runestack-settings 1\nint\ta\t1\nint\ta\t2\nend 2\n", false, "line 3: duplicate key"},
        {"text after end", good + "int\tmore\t1\n", false, "line 5: text after the end marker"},
        {"directory in place", "", true, "not a regular file"},
    };
}

// Each case goes through two stages. First the damaged file is loaded, flushed, saved and closed
// without a change, and must stay where it was. Then one value is set and saved, and only now may
// the damaged file move to the ".corrupt" name.
TEST_F(SettingsTest, CorruptFileGivesDefaultsOneLogLineAndIsKeptAside) {
    for (const auto& c : corruptCases()) {
        SCOPED_TRACE(c.name);
        // Every case starts from an empty directory. An aside left by the case before would make
        // the check that none exists yet fail.
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (c.makeDirectory) {
            fs::create_directories(file);
            // A file inside the directory lets the test see that the directory is moved whole,
            // with its contents, rather than emptied or deleted.
            writeBytes(file / "inside", "keep me");
        } else {
            writeBytes(file, c.bytes);
        }

        {
            LogCapture cap;
            Settings s(file);
            // Exactly one line per load, whatever the damage. It has to name the file, the reason
            // and the fallback, which the three searches below check.
            ASSERT_EQ(cap.lines().size(), 1u);
            const std::string& line = cap.lines()[0];
            EXPECT_NE(line.find(file.string()), std::string::npos) << line;
            EXPECT_NE(line.find(c.detail), std::string::npos) << line;
            EXPECT_NE(line.find("using defaults"), std::string::npos) << line;
            // In several cases the "best" line is itself intact, as in the file with text after
            // its end marker. It must still be missing here: one fault discards the whole file, so
            // no partly loaded settings are used.
            EXPECT_FALSE(s.hasKey("best"));
            EXPECT_EQ(s.getInt("best", -1), -1);
            EXPECT_FALSE(s.dirty());
            // Defaults taken after a failed load do not count as changes. If they made the store
            // dirty, merely starting and closing the game would replace the damaged file.
            s.flushIfDirty();
            EXPECT_TRUE(s.save());
        }
        // Reading, flushing and closing must not have touched the file.
        if (c.makeDirectory) {
            EXPECT_EQ(readBytes(file / "inside"), "keep me");
        } else {
            EXPECT_EQ(readBytes(file), c.bytes);
        }
        EXPECT_FALSE(fs::exists(dir / "settings.txt.corrupt"));

        LogCapture cap;
        Settings s(file);
        // Drops the load message, so that the count of one below covers only the line about the
        // file being kept.
        Log::clearCapture();
        s.setInt("best", 42);
        ASSERT_TRUE(s.save());
        const fs::path aside = dir / "settings.txt.corrupt";
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0], "Settings: kept corrupt file " + file.string() + " as " + aside.string());
        if (c.makeDirectory) {
            EXPECT_EQ(readBytes(aside / "inside"), "keep me");
        } else {
            EXPECT_EQ(readBytes(aside), c.bytes);
        }
        Log::clearCapture();
        // The damaged file has been moved and a good one stands in its place, so a new load is
        // silent and finds 42.
        Settings reread(file);
        EXPECT_TRUE(cap.lines().empty());
        EXPECT_EQ(reread.getInt("best"), 42);
    }
}

TEST_F(SettingsTest, CorruptLogLineIsExact) {
    writeBytes(file, "hello\n");
    LogCapture cap;
    Settings s(file);
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0], "Settings: ignoring corrupt file " + file.string() +
                                  " (line 1: not a settings file header); using defaults");
}

TEST_F(SettingsTest, EarlierCorruptCopyIsNotOverwritten) {
    writeBytes(file, "first junk");
    {
        // A new object is needed for each round, because the junk is noticed while the file is
        // loaded. The value set here makes the store dirty, which is what makes save write and set
        // the junk aside.
        Settings s(file);
        s.setInt("a", 1);
        ASSERT_TRUE(s.save());
    }
    writeBytes(file, "second junk");
    {
        Settings s(file);
        s.setInt("a", 2);
        ASSERT_TRUE(s.save());
    }
    // The unnumbered name belongs to the latest copy, so the second save first moves "first junk"
    // on to ".corrupt.1" and then puts "second junk" in its place.
    EXPECT_EQ(readBytes(dir / "settings.txt.corrupt"), "second junk") << "the newest";
    EXPECT_EQ(readBytes(dir / "settings.txt.corrupt.1"), "first junk");
    EXPECT_EQ(Settings(file).getInt("a"), 2);
}

TEST_F(SettingsTest, CorruptCopiesRotateSoSavingIsNeverBlocked) {
    // Asides from an older build up to ".corrupt.999": the save must still go through.
    writeBytes(dir / "settings.txt.corrupt", "old");
    // Together with the unnumbered file this fills 1000 aside names. Code that looked for a free
    // number below 1000 would find none; moving the copies along does not depend on a free name.
    for (int n = 1; n < 1000; ++n) writeBytes(dir / ("settings.txt.corrupt." + std::to_string(n)), "old");
    for (int round = 0; round < 5; ++round) {
        writeBytes(file, "junk " + std::to_string(round));
        Settings s(file);
        s.setInt("a", round);
        ASSERT_TRUE(s.save()) << round;
        EXPECT_EQ(Settings(file).getInt("a"), round);
    }
    // Five rounds write "junk 0" to "junk 4". Each save pushes the earlier copies one name
    // further, so the last three rounds end up in the first three names, newest first.
    EXPECT_EQ(readBytes(dir / "settings.txt.corrupt"), "junk 4");
    EXPECT_EQ(readBytes(dir / "settings.txt.corrupt.1"), "junk 3");
    EXPECT_EQ(readBytes(dir / "settings.txt.corrupt.2"), "junk 2");
    // A directory in the aside's place: the corrupt file cannot be kept, the save still happens.
    fs::remove_all(dir);
    // The "sub" entries make the directories non-empty. Renaming onto a non-empty directory fails,
    // and so does a plain remove, so the copies cannot be moved along to make room.
    fs::create_directories(dir / "settings.txt.corrupt" / "sub");
    fs::create_directories(dir / "settings.txt.corrupt.1" / "sub");
    fs::create_directories(dir / "settings.txt.corrupt.2" / "sub");
    writeBytes(file, "junk");
    LogCapture cap;
    Settings s(file);
    s.setInt("a", 7);
    EXPECT_TRUE(s.save());
    EXPECT_EQ(Settings(file).getInt("a"), 7);
    // Only the presence of this message is checked, since the load has also logged a line and the
    // reason in the message depends on the system.
    EXPECT_TRUE(std::any_of(cap.lines().begin(), cap.lines().end(), [](const std::string& l) {
        return l.find("could not keep corrupt file") != std::string::npos;
    }));
}

TEST_F(SettingsTest, ALinkPlantedWhereTheTemporaryFileWasIsNeverFollowed) {
    // The victim stands for an unrelated file. Opening one of the links below for writing would
    // replace "precious", and renaming a link into place would turn settings.txt into a link, so
    // both outcomes are checked after the save.
    const fs::path victim = dir / "victim.txt";
    writeBytes(victim, "precious");
    fs::create_symlink(victim, dir / "settings.txt.tmp");  // the old fixed name
    for (int n = 0; n < 3; ++n)                            // and the first names this process would pick
        fs::create_symlink(victim, dir / ("settings.txt.tmp" + std::to_string(::getpid()) + "-" + std::to_string(n)));
    Settings s(file);
    s.setInt("best", 6);
    ASSERT_TRUE(s.save()) << "a free name is found beside the planted ones";
    EXPECT_EQ(readBytes(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(file)) << "the settings file never becomes the link";
    EXPECT_EQ(Settings(file).getInt("best"), 6);
}

TEST_F(SettingsTest, WriteFailureKeepsValuesAndLogs) {
    // A regular file where the parent directory should be: every write must fail, even as root.
    writeBytes(dir / "blocker", "x");
    const fs::path bad = dir / "blocker" / "settings.txt";
    LogCapture cap;
    Settings s(bad);
    // Whatever the constructor logged about this odd path is dropped, so the count below starts
    // with the failed save.
    Log::clearCapture();

    s.setInt("best", 9000);
    s.setFloat("vol", 0.25f);
    EXPECT_FALSE(s.save());
    ASSERT_EQ(cap.lines().size(), 1u);
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // reason in the brackets comes from the system and is left open.
    EXPECT_EQ(cap.lines()[0].rfind("Settings: could not save " + bad.string() + " (", 0), 0u) << cap.lines()[0];
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(s.getInt("best"), 9000);
    EXPECT_EQ(s.getFloat("vol"), 0.25f);

    // The frame loop keeps trying, without repeating the same line every frame.
    for (int frame = 0; frame < 5; ++frame) s.flushIfDirty();
    EXPECT_EQ(cap.lines().size(), 1u);
    EXPECT_TRUE(s.dirty());
    // An explicit save always reports.
    EXPECT_FALSE(s.save());
    EXPECT_EQ(cap.lines().size(), 2u);
}

TEST_F(SettingsTest, FailedWriteLeavesOldFileAndNextFlushRetries) {
    {
        Settings s(file);
        s.setInt("best", 1);
        ASSERT_TRUE(s.save());
    }
    const std::string before = readBytes(file);
    // A file size limit makes the write of the temporary file fail, even as root.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Only the soft limit changes, so it can be raised again without privileges as long as the
    // hard limit stays. The header line alone is 21 bytes, well over 8, so the new contents cannot
    // be written in full.
    auto limitFileSize = [&](bool on) {
        rlimit l = saved;
        if (on) l.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &l);
    };

    LogCapture cap;
    Settings s(file);
    s.setInt("best", 2);
    limitFileSize(true);
    EXPECT_FALSE(s.save());
    // The limit holds for the whole process, including any file the test output goes to, so it is
    // lifted before the checks can print anything.
    limitFileSize(false);
    EXPECT_EQ(cap.lines().size(), 1u);
    // The old contents are still complete, so the failed write went to another file first. The
    // listing below shows that this partial file was removed as well.
    EXPECT_EQ(readBytes(file), before);
    EXPECT_EQ(s.getInt("best"), 2);
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(entries(dir), std::vector<std::string>{"settings.txt"}) << "no temporary file left";

    // The failed save left the store dirty, so this flush writes 2 with no new call to setInt. It
    // also ends the run of failures, which is why the next one is logged again.
    s.flushIfDirty();
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(Settings(file).getInt("best"), 2);
    EXPECT_EQ(entries(dir), std::vector<std::string>{"settings.txt"});

    // A later failure with the same cause is news again after a success.
    s.setInt("best", 3);
    limitFileSize(true);
    s.flushIfDirty();
    limitFileSize(false);
    EXPECT_EQ(cap.lines().size(), 2u);
}

// A child process changes and flushes settings, reports through a pipe and is then killed. SIGKILL
// cannot be caught, so no destructor or exit handler runs in the child, and what the parent reads
// back must have been written by flushIfDirty.
TEST_F(SettingsTest, ValueSurvivesKillAfterFlush) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeFds[0]);
        Settings s(file);
        s.setInt("best score", 31337);
        s.setFloat("master vol", 0.1f);
        s.flushIfDirty();
        // The child cannot report a failed expectation to the parent's test run, so it sends its
        // result as one byte: 'y' if the flush left the store clean.
        const char ready = s.dirty() ? 'n' : 'y';
        // _exit leaves without running destructors or exit handlers, which belong to the test
        // program the child was copied from.
        if (::write(pipeFds[1], &ready, 1) != 1) ::_exit(2);
        for (;;) ::pause();  // killed here, with the Settings object still alive
    }
    ::close(pipeFds[1]);
    char ready = 0;
    // This read blocks until the child has finished its flush, so the kill cannot come too early.
    // The parent has closed its own write end, so if the child dies before writing, the read
    // returns 0 and the test fails instead of hanging.
    ASSERT_EQ(::read(pipeFds[0], &ready, 1), 1);
    ::close(pipeFds[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Confirms that the child was still running when the signal came. Had it left by itself, its
    // exit might have done the writing.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    EXPECT_EQ(ready, 'y');

    LogCapture cap;
    Settings s(file);
    EXPECT_TRUE(cap.lines().empty());
    EXPECT_EQ(s.getInt("best score"), 31337);
    EXPECT_EQ(bits(s.getFloat("master vol")), bits(0.1f));
}

// The policy over the platform's files, through files in memory: what a failed write keeps,
// what is set aside, what each case logs.
TEST(Settings, AFailedWriteLosesNothingAndSetsNothingAside) {
    engine::FakeFileSystem files;
    const fs::path file = "data/settings.txt";
    const std::string saved = "runestack-settings 1\nint\tbest\t1\nend 1\n";
    files.files[file] = saved;
    // While this is set, writes to the in-memory files fail with the given text, which then
    // appears in the brackets of the log line. That allows an exact match, unlike the tests on
    // real files.
    files.writeFailure = "No space left on device";
    LogCapture cap;
    Settings s(files, file);
    s.setInt("best", 2);
    EXPECT_FALSE(s.save());
    const std::string line =
        "Settings: could not save data/settings.txt (No space left on device); values kept in memory";
    EXPECT_EQ(cap.lines(), std::vector<std::string>{line});
    EXPECT_EQ(files.files[file], saved) << "the old file stays as it was";
    EXPECT_TRUE(s.dirty());
    EXPECT_EQ(s.getInt("best"), 2);
    for (int frame = 0; frame < 3; ++frame) s.flushIfDirty();
    EXPECT_EQ(cap.lines().size(), 1u) << "a repeated failure is not logged every frame";

    files.writeFailure.reset();
    s.flushIfDirty();
    EXPECT_FALSE(s.dirty());
    // The retry needed no new change: the value 2 was held in memory through four failed attempts.
    EXPECT_EQ(Settings(files, file).getInt("best"), 2);
    EXPECT_EQ(cap.lines().size(), 1u);

    // A corrupt file is set aside only once the new contents are stored: a failed write leaves
    // it where it was, and the next write that works still keeps it.
    files.files = {{file, "junk"}};
    Log::clearCapture();
    Settings again(files, file);
    files.writeFailure = "Read-only file system";
    again.setInt("best", 3);
    EXPECT_FALSE(again.save());
    // Comparing the whole map shows that the junk is untouched and also that no aside or other
    // entry was added by the failed attempt.
    EXPECT_EQ(files.files, (std::map<fs::path, std::string>{{file, "junk"}}));
    files.writeFailure.reset();
    EXPECT_TRUE(again.save());
    EXPECT_EQ(files.files["data/settings.txt.corrupt"], "junk");
    EXPECT_EQ(Settings(files, file).getInt("best"), 3);
    // The full list fixes the order too: the load message, the failed save, then the kept copy.
    // The successful save that follows the failure adds only the last line.
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                               "Settings: ignoring corrupt file data/settings.txt (line 1: not a settings file "
                               "header); using defaults",
                               "Settings: could not save data/settings.txt (Read-only file system); values kept in "
                               "memory",
                               "Settings: kept corrupt file data/settings.txt as data/settings.txt.corrupt",
                           }));
}

TEST(Settings, ABadFileIsSetAsideWithAClearMessage) {
    const fs::path file = "settings.txt";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> readFailure;
        const char* firstLine;
    };
    const std::vector<Case> cases = {
        {"corrupt", "runestack-settings 1\nint\tbest\t1x\nend 1\n", std::nullopt,
         "Settings: ignoring corrupt file settings.txt (line 2: bad int value); using defaults"},
        {"unreadable", "runestack-settings 1\nend 0\n", "Permission denied",
         "Settings: ignoring unreadable file settings.txt (Permission denied); using defaults"},
    };
    // Both kinds of bad file have to end the same way: defaults on load, the old bytes kept under
    // the aside name and the new value saved. The unreadable one holds well-formed text, so its
    // failure comes from the read alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::FakeFileSystem files;
        files.files[file] = c.bytes;
        // Two earlier asides: they move up one name, and the oldest is dropped.
        files.files["settings.txt.corrupt"] = "older";
        files.files["settings.txt.corrupt.1"] = "oldest";
        if (c.readFailure) files.unreadable[file] = *c.readFailure;
        LogCapture cap;
        {
            Settings s(files, file);
            EXPECT_EQ(s.getInt("best", -1), -1);
        }
        // Checked after the inner object is gone, so it covers the destructor as well as the load.
        EXPECT_EQ(files.writes, 0) << "nothing is written until a value changes";
        Settings s(files, file);
        s.setInt("best", 5);
        ASSERT_TRUE(s.save());
        // The file is loaded twice before anything is saved, so the load message appears twice.
        // The first load did not move the file away.
        EXPECT_EQ(cap.lines(), (std::vector<std::string>{
                                   c.firstLine,
                                   c.firstLine,
                                   "Settings: kept corrupt file settings.txt as settings.txt.corrupt",
                               }));
        // Unreadable contents are kept byte for byte as well, although they could not be loaded.
        // The two earlier copies each moved one name further, to ".1" and ".2".
        EXPECT_EQ(files.files["settings.txt.corrupt"], c.bytes);
        EXPECT_EQ(files.files["settings.txt.corrupt.1"], "older");
        EXPECT_EQ(files.files["settings.txt.corrupt.2"], "oldest");
        EXPECT_EQ(Settings(files, file).getInt("best"), 5);
    }
}

TEST(Settings, AnAsideThatFailsNeverBlocksTheSave) {
    engine::FakeFileSystem files;
    files.files["settings.txt"] = "junk";
    // Renaming fails but writing still works. The new settings then replace the junk, which is
    // lost, and the log line says so.
    files.renameFailure = "Operation not permitted";
    LogCapture cap;
    Settings s(files, "settings.txt");
    Log::clearCapture();
    s.setString("player", "Ana");
    EXPECT_TRUE(s.save());
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"Settings: could not keep corrupt file settings.txt aside "
                                                    "(Operation not permitted); replacing it"});
    EXPECT_EQ(Settings(files, "settings.txt").getString("player"), "Ana");

    // A missing file has nothing to set aside and says nothing.
    engine::FakeFileSystem none;
    Log::clearCapture();
    Settings missing(none, "settings.txt");
    missing.setInt("a", 1);
    EXPECT_TRUE(missing.save());
    EXPECT_TRUE(cap.lines().empty());
    // One entry means that only the settings file was written, with no aside beside it.
    EXPECT_EQ(none.files.size(), 1u);
}

// Sets or unsets environment variables for one test and puts them back afterwards.
class EnvGuard {
public:
    // The constructor only records the values and changes nothing. Each value is copied into a
    // string because the pointer from getenv may stop being valid after a later setenv. The loop
    // reads names_, since the parameter has been moved from.
    explicit EnvGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& n : names_) {
            const char* v = std::getenv(n.c_str());
            saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
        }
    }
    // Runs when a failed ASSERT leaves the test early too, so later tests see the environment as
    // it was.
    ~EnvGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i], saved_[i]);
    }
    // No value removes the variable, while an empty string sets it to empty; the cases below need
    // both. Only names given to a guard are put back, so list each variable there before setting
    // it.
    static void set(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::string> names_;
    // Runs parallel to names_: saved_[i] is the value of names_[i], or nullopt if it was unset.
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(SettingsTest, AppDirsFollowXdgRules) {
    EnvGuard guard({"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"});
    const fs::path home = dir / "home";
    const fs::path xdgData = dir / "xdg data";
    const fs::path xdgCache = dir / "xdg cache";
    EnvGuard::set("HOME", home.string());

    struct Case {
        const char* name;
        std::optional<std::string> data, cache;
        fs::path wantData, wantCache;
    };
    // The three rows with unset, relative and empty values expect the same directories below HOME,
    // so the later ones find them already made. An existing directory has to be accepted without a
    // log line.
    const std::vector<Case> cases = {
        {"both set", xdgData.string(), xdgCache.string(), xdgData / "runestack", xdgCache / "runestack"},
        {"unset", std::nullopt, std::nullopt, home / ".local/share/runestack", home / ".cache/runestack"},
        {"relative ignored", "rel/data", "cache", home / ".local/share/runestack", home / ".cache/runestack"},
        {"empty ignored", "", "", home / ".local/share/runestack", home / ".cache/runestack"},
        {"only data set", xdgData.string(), std::nullopt, xdgData / "runestack", home / ".cache/runestack"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard::set("XDG_DATA_HOME", c.data);
        EnvGuard::set("XDG_CACHE_HOME", c.cache);
        LogCapture cap;
        const AppDirs dirs = engine::resolveAppDirs(std::nullopt);
        EXPECT_EQ(dirs.data, c.wantData);
        EXPECT_EQ(dirs.cache, c.wantCache);
        EXPECT_TRUE(fs::is_directory(dirs.data));
        EXPECT_TRUE(fs::is_directory(dirs.cache));
        EXPECT_TRUE(cap.lines().empty());
    }

    // The override wins over XDG and holds the cache too.
    EnvGuard::set("XDG_DATA_HOME", xdgData.string());
    const fs::path custom = dir / "portable";
    // The cache lands inside the given directory instead of below HOME, so everything stays under
    // one path.
    const AppDirs dirs = engine::resolveAppDirs(custom);
    EXPECT_EQ(dirs.data, custom);
    EXPECT_EQ(dirs.cache, custom / "cache");
    EXPECT_TRUE(fs::is_directory(custom / "cache"));
}

TEST_F(SettingsTest, AppDirsReportsFailureWithoutThrowing) {
    EnvGuard guard({"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"});
    writeBytes(dir / "plain file", "x");
    // No directory can be made below a regular file. The path that could not be created is still
    // returned, and the cache directory is handled separately, so one failure does not stop the
    // other.
    EnvGuard::set("XDG_DATA_HOME", (dir / "plain file").string());
    EnvGuard::set("XDG_CACHE_HOME", (dir / "cache").string());
    LogCapture cap;
    AppDirs dirs;
    EXPECT_NO_THROW(dirs = engine::resolveAppDirs(std::nullopt));
    EXPECT_EQ(dirs.data, dir / "plain file" / "runestack");
    ASSERT_EQ(cap.lines().size(), 1u);
    EXPECT_EQ(cap.lines()[0].rfind("AppDirs: cannot create " + dirs.data.string() + " (", 0), 0u) << cap.lines()[0];
    EXPECT_TRUE(fs::is_directory(dirs.cache));

    // Settings in a directory that could not be made fail to save, and say so.
    Log::clearCapture();
    Settings s(dirs.data / "settings.txt");
    // Drops anything logged while loading, so the single line counted below is the failed save.
    Log::clearCapture();
    s.setInt("a", 1);
    EXPECT_FALSE(s.save());
    EXPECT_EQ(cap.lines().size(), 1u);
}

// Temporary names have the form "name.tmp", process id, dash, number. A leftover is removed when
// its process no longer runs, both in the data directory and in its cache, while other names stay.
TEST_F(SettingsTest, StartUpRemovesOnlyTheTemporaryFilesThatStoppedWritesLeft) {
    const fs::path data = dir / "data";
    fs::create_directories(data / "cache");
    // This process is certainly running, so a file with its id counts as a write in progress. The
    // ids near 999999999 lie above the highest that Linux hands out, 4194304, so no running
    // process can have them.
    const std::string ours = std::to_string(::getpid());
    writeBytes(dir / "victim.txt", "keep");
    writeBytes(data / "imagen.png.tmp999999999-3", "half a picture");  // a process long gone
    writeBytes(data / "settings.txt.tmp999999998-0", "half the settings");
    fs::create_symlink(dir / "victim.txt", data / "settings.txt.tmp999999997-1");  // a link of that name
    writeBytes(data / "cache" / "sharedimg.png.tmp999999999-7", "half");
    writeBytes(data / ("imagen.png.tmp" + ours + "-0"), "being written now");  // a running process's
    writeBytes(data / "notes.tmp", "not ours");
    writeBytes(data / "imagen.png", "the picture");
    LogCapture cap;
    engine::resolveAppDirs(data);
    // The stale link is gone from the list, while the check on victim.txt below shows that the
    // link itself was removed and not the file it points to.
    EXPECT_EQ(entries(data),
              (std::vector<std::string>{"cache", "imagen.png", "imagen.png.tmp" + ours + "-0", "notes.tmp"}));
    EXPECT_TRUE(entries(data / "cache").empty());
    EXPECT_EQ(readBytes(dir / "victim.txt"), "keep");
    // The four are the picture, the settings and the link in the data directory, plus the picture
    // in the cache.
    EXPECT_EQ(cap.lines().size(), 4u) << "one line for each file removed";
}

}  // namespace
