/*
 * Looks fonts up through the system's fontconfig, once as installed and then with a configuration
 * that lists no directories. The first test needs the DejaVu fonts on the machine. NoFonts swaps
 * the configuration through an environment variable for as long as it lives, so it must exist
 * before the lookup or the window is made.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/sdl/FontLookup.h"
#include "platform/sdl/SdlBackend.h"

namespace {

// A fontconfig configuration that knows no font directory: a system without fonts.
struct NoFonts {
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("runestack-nofonts-" + std::to_string(getpid()) + ".conf");
    NoFonts() {
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
        // fontconfig reads this variable when it loads its configuration, so the file is written
        // first.
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
    }
    ~NoFonts() {
        unsetenv("FONTCONFIG_FILE");
        std::filesystem::remove(file);
    }
};

}  // namespace

TEST(FontLookup, FindsTheInstalledFamilyWithItsBoldFace) {
    std::string why;
    auto fonts = sdl::findFonts("DejaVu Sans", &why);
    ASSERT_TRUE(fonts) << why;
    // Only file names are compared, since the directory differs between systems.
    EXPECT_EQ(std::filesystem::path(fonts->regular).filename(), "DejaVuSans.ttf");
    EXPECT_EQ(std::filesystem::path(fonts->bold).filename(), "DejaVuSans-Bold.ttf");
}

TEST(FontLookup, WithNoFontsAtAllSaysSoInOneLine) {
    NoFonts none;
    std::string why;
    EXPECT_FALSE(sdl::findFonts("DejaVu Sans", &why));
    EXPECT_EQ(why, "no font for the game's text: fontconfig finds no \"DejaVu Sans\" nor any other scalable font");
}

// Named for the window tests' filter: it needs the display to itself.
TEST(SdlWindowFonts, WithoutAFontNoWindowOpensAndTheReasonNamesThePackage) {
    NoFonts none;
    sdl::WindowOptions o;
    o.softwareRenderer = true;
    std::string error;
    auto backend = sdl::SdlBackend::create(o, &error);
    EXPECT_FALSE(backend);
    EXPECT_NE(error.find("no font for the game's text"), std::string::npos) << error;
    EXPECT_NE(error.find("(install fonts-dejavu-core)"), std::string::npos) << error;
    // The reason stays on one line, and the advice on what to install is part of it.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}
