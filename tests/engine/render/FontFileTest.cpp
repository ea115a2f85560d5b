#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/FontFile.h"

namespace {

namespace fs = std::filesystem;

// The bytes as the file has them; one file opened twice while open is one mapping; what cannot
// be read (missing, a directory, empty) is no font.
TEST(FontFile, GivesTheFilesBytesSharedWhileOpenAndNothingForWhatIsNotAFont) {
    const fs::path dir = fs::temp_directory_path() / ("runestack-fontfile-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    const fs::path font = dir / "a.ttf", empty = dir / "empty.ttf";
    std::ofstream(font, std::ios::binary) << bytes;
    std::ofstream(empty).close();

    const auto a = engine::FontFile::open(font.string());
    ASSERT_TRUE(a);
    ASSERT_EQ(a->size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->data()), a->size()), bytes);
    const auto again = engine::FontFile::open(font.string());
    EXPECT_EQ(again.get(), a.get());

    for (const fs::path& bad : {dir / "missing.ttf", dir, empty, fs::path()})
        EXPECT_FALSE(engine::FontFile::open(bad.string())) << bad;
    fs::remove_all(dir);
}

}  // namespace
