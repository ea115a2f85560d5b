/*
 * Tries to create the SDL backend while no font can be found, and checks that it returns null with
 * an error giving the reason and the package to install.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/sdl/SdlBackend.h"
#include "tests/support/NoFonts.h"

// Named for the window tests' filter: it needs the display to itself.
TEST(SdlWindowFonts, WithoutAFontNoWindowOpensAndTheReasonNamesThePackage) {
    testing_support::NoFonts none;
    sdl::WindowOptions o;
    o.softwareRenderer = true;
    std::string error;
    auto backend = sdl::SdlBackend::create(o, &error);
    EXPECT_FALSE(backend);
    EXPECT_NE(error.find("no font for the game's text"), std::string::npos) << error;
    EXPECT_NE(error.find("(install fonts-dejavu-core)"), std::string::npos) << error;
    // The message has to stay on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}
