#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "app/SceneSources.h"
#include "engine/scene/World.h"

// What the program carries is exactly what app/scenes holds now: every file, byte for byte,
// so a scene file added or edited in the tree is never silently missing from the build.
TEST(BuiltinScenes, AreEverySceneFileOfTheTreeByteForByte) {
    std::map<std::string, std::string> tree;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(RS_SOURCE_DIR) / "app/scenes")) {
        if (e.path().extension() != ".json") continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        tree[e.path().stem().string()] = text.str();
    }
    std::map<std::string, std::string> built;
    for (const app::BuiltinScene& s : app::builtinScenes()) built[std::string(s.name)] = std::string(s.text);
    EXPECT_TRUE(tree.count("EscenaBase") && tree.count("EscenaGame"));
    EXPECT_EQ(built, tree);
}

TEST(BuiltinScenes, ADirectoryAddsItsJsonFilesAsScenesBesideTheBuiltInOnes) {
    const auto dir = std::filesystem::temp_directory_path() / ("runestack-scenes-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "Extra.json") << "{}";
    std::ofstream(dir / "notes.txt") << "not a scene";
    engine::World world;
    std::string error;
    const char* const kStart[] = {"EscenaBase", "Extra"};
    ASSERT_TRUE(app::registerScenes(world, dir.string(), kStart, &error)) << error;
    EXPECT_TRUE(world.hasSceneSource("Extra"));
    EXPECT_TRUE(world.hasSceneSource("EscenaBase"));
    EXPECT_FALSE(world.hasSceneSource("notes"));
    std::filesystem::remove_all(dir);
}
