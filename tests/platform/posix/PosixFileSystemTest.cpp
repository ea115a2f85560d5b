/*
 * Exercises the file operations on a real directory made afresh for each test and removed after
 * it. Files, folders and a pipe are set up with the standard library, the operation under test
 * runs on them, and then both the returned outcome with its problem text and what is left on disk
 * are checked. The error texts are those of the system, so the tests expect its English wording.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "platform/posix/PosixFileSystem.h"

namespace fs = std::filesystem;
using engine::FileResult;

namespace {

class PosixFileSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in the string it is given, so the template must be writable,
        // and dir is set only after the call.
        std::string tmpl = (fs::temp_directory_path() / "rs-posixfs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir;
    // Qualified because the fixture has the same name as the class it tests.
    posix::PosixFileSystem files;
};

TEST_F(PosixFileSystem, ReadSaysWhatIsThere) {
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // the "a".
    std::ofstream(dir / "plain", std::ios::binary) << std::string("a\0b", 3);
    fs::create_directory(dir / "folder");
    // Opening a pipe for reading normally waits for a writer, and none ever comes here; a reader
    // that just opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        fs::path path;
        FileResult::Outcome outcome;
        std::string problem;
    };
    // A path that goes through a plain file is Blocked, apart from Missing, where only the name
    // itself is not there.
    const Case cases[] = {
        {dir / "plain", FileResult::Done, ""},
        {dir / "none", FileResult::Missing, ""},
        {dir / "plain" / "under", FileResult::Blocked, "Not a directory"},
        {dir / "folder", FileResult::Failed, "not a regular file"},
        {dir / "pipe", FileResult::Failed, "not a regular file"},  // and it does not wait
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const FileResult r = files.readWhole(c.path);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.problem, c.problem);
        EXPECT_EQ(r.bytes, c.outcome == FileResult::Done ? std::string("a\0b", 3) : "");
    }
}

TEST_F(PosixFileSystem, AWholeWriteReplacesTheFileAndLeavesNoTemporaryFile) {
    const fs::path file = dir / "settings.txt";
    std::ofstream(file) << "old";
    std::string seenBeforeReplace;
    const FileResult r = files.writeWhole(file, "new", [&] { seenBeforeReplace = read(file); });
    EXPECT_EQ(r.outcome, FileResult::Done) << r.problem;
    EXPECT_EQ(seenBeforeReplace, "old") << "the hook runs before the new bytes take the file's place";
    EXPECT_EQ(read(file), "new");
    // One entry left means settings.txt alone, with no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A failure before the replace calls no hook and leaves the old file.
    bool called = false;
    // The parent of this path is a plain file, so creating the temporary file already fails.
    const FileResult blocked = files.writeWhole(dir / "settings.txt" / "x", "data", [&] { called = true; });
    EXPECT_EQ(blocked.outcome, FileResult::Failed);
    EXPECT_EQ(blocked.problem, "cannot create a temporary file beside it: Not a directory");
    EXPECT_FALSE(called);
    EXPECT_EQ(read(file), "new");
}

TEST_F(PosixFileSystem, RenameReplacesAndSaysWhenNothingIsThere) {
    std::ofstream(dir / "a") << "a";
    std::ofstream(dir / "b") << "b";
    EXPECT_EQ(files.rename(dir / "a", dir / "b").outcome, FileResult::Done);
    EXPECT_EQ(read(dir / "b"), "a");
    EXPECT_FALSE(fs::exists(dir / "a"));
    // The first rename moved "a" away, so the same source is now Missing.
    EXPECT_EQ(files.rename(dir / "a", dir / "c").outcome, FileResult::Missing);
    const FileResult intoFile = files.rename(dir / "b", dir / "b" / "c");
    EXPECT_EQ(intoFile.outcome, FileResult::Failed);
    EXPECT_EQ(intoFile.problem, "Not a directory");
}

}  // namespace
