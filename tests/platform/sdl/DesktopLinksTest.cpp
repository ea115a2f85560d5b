/*
 * Checks how links are turned into web addresses and how they are handed to the desktop's opener
 * program. The translation is a plain table of inputs and outputs. The Linux tests put a script
 * named xdg-open into a private directory and point PATH at it, so no real browser starts. PATH
 * belongs to the whole process, so each of those tests saves it first and puts it back at the end.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sdl/DesktopLinks.h"

namespace {

TEST(DesktopLinks, StoreAppLinksBecomeTheStoresWebPages) {
    // Market links keep everything after the scheme and gain the web store's address, with "apps/"
    // before details and dev but not before search. A bare "market:" and the empty link match no
    // form and come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"market://details?id=com.quorvanegames.runestack",
         "https://play.google.com/store/apps/details?id=com.quorvanegames.runestack"},
        {"market://search?q=pub:Quorvane", "https://play.google.com/store/search?q=pub:Quorvane"},
        {"market://dev?id=123", "https://play.google.com/store/apps/dev?id=123"},
        {"itms-apps://apps.apple.com/app/id9100028364", "https://apps.apple.com/app/id9100028364"},
        {"https://quorvane-games.example/privacy", "https://quorvane-games.example/privacy"},
        {"market:", "market:"},
        {"", ""},
    };
    for (const auto& [given, opened] : cases) EXPECT_EQ(sdl::desktopFormOfLink(given), opened) << given;
}

#ifdef __linux__
TEST(DesktopLinks, TheHandlerIsLookedForOnThePath) {
    namespace fs = std::filesystem;
    // The process id keeps test runs at the same time out of each other's directories.
    const fs::path dir = fs::temp_directory_path() / ("runestack-links-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const char* old = std::getenv("PATH");
    // Copied before the first setenv, which may make the pointer from getenv invalid.
    const std::string saved = old ? old : "";

    setenv("PATH", (dir / "nothing").c_str(), 1);
    EXPECT_FALSE(sdl::desktopLinkHandlerExists()) << "no xdg-open: no browser to hand the link to";

    const fs::path opener = dir / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n";
    chmod(opener.c_str(), 0644);
    // A directory that does not exist comes first, so the search has to go on past it.
    setenv("PATH", ("/nonexistent:" + dir.string()).c_str(), 1);
    EXPECT_FALSE(sdl::desktopLinkHandlerExists()) << "a file that cannot run is no handler";
    chmod(opener.c_str(), 0755);
    EXPECT_TRUE(sdl::desktopLinkHandlerExists());

    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}

TEST(DesktopLinks, TheOpenerRunsWithoutAShellAndItsFailureIsReported) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("runestack-opener-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const char* old = std::getenv("PATH");
    const std::string saved = old ? old : "";
    const fs::path opener = dir / "xdg-open", got = dir / "got.txt";
    // Rewrites the opener with a new body for each step and makes it runnable.
    auto fake = [&](const std::string& body) {
        std::ofstream(opener) << "#!/bin/sh\n" << body << "\n";
        chmod(opener.c_str(), 0755);
    };
    // The system directories follow because the scripts call programs such as sleep.
    setenv("PATH", (dir.string() + ":/usr/bin:/bin").c_str(), 1);
    std::string why;
    // The opener's answer is waited for as long as a loaded machine may take to start a shell
    // script; it comes as soon as the script ends.
    const std::chrono::seconds answer(60);

    // Writes its first argument without a newline, so the file can be compared with the link byte
    // for byte.
    fake("printf '%s' \"$1\" > '" + got.string() + "'; exit 0");
    // Holds a semicolon, quotes, an ampersand and a command substitution. If a shell read it, the
    // touch would leave the file "owned" behind.
    const std::string link = "https://a.example/?q=1;touch '" + (dir / "owned").string() + "'&x=$(id)";
    EXPECT_EQ(sdl::openOnDesktop(link, &why, answer), sdl::LinkOpened::Opened) << why;
    std::ifstream in(got);
    const std::string passed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(passed, link) << "the link is the opener's one argument, as it stands";
    EXPECT_FALSE(fs::exists(dir / "owned")) << "no shell read the link";

    fake("exit 3");  // xdg-open's "no program for it"
    EXPECT_EQ(sdl::openOnDesktop("https://a.example", &why, answer), sdl::LinkOpened::Failed);
    EXPECT_NE(why.find("exit 3"), std::string::npos) << why;

    // A browser starting up keeps the opener busy past the game's usual wait: taken as opening.
    // The sleep starts after the wait does, so it always outlasts it.
    fake("sleep 2");
    EXPECT_EQ(sdl::openOnDesktop("https://a.example", &why), sdl::LinkOpened::Opened);

    fs::remove(opener);
    // Only the private directory is left on PATH, now without an opener, so one installed on the
    // system cannot be found.
    setenv("PATH", dir.c_str(), 1);
    EXPECT_EQ(sdl::openOnDesktop("https://a.example", &why), sdl::LinkOpened::NoHandler);

    setenv("PATH", saved.c_str(), 1);
    fs::remove_all(dir);
}
#endif

}  // namespace
