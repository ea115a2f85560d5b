/*
 * Looks up a font family by name through findFonts, once against the fonts installed on the
 * machine and once while NoFonts is in scope, checking the files found or the reason written to
 * why.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/render/FontLookup.h"
#include "tests/support/NoFonts.h"

TEST(FontLookup, FindsTheInstalledFamilyWithItsBoldFace) {
    std::string why;
    auto fonts = engine::findFonts("DejaVu Sans", &why);
    ASSERT_TRUE(fonts) << why;
    // Only the file names are compared, because the directory depends on the installation.
    EXPECT_EQ(std::filesystem::path(fonts->regular).filename(), "DejaVuSans.ttf");
    EXPECT_EQ(std::filesystem::path(fonts->bold).filename(), "DejaVuSans-Bold.ttf");
}

TEST(FontLookup, WithNoFontsAtAllSaysSoInOneLine) {
    testing_support::NoFonts none;
    std::string why;
    EXPECT_FALSE(engine::findFonts("DejaVu Sans", &why));
    EXPECT_EQ(why, "no font for the game's text: fontconfig finds no \"DejaVu Sans\" nor any other scalable font");
}
