/*
 * Turns store links into web links and hands links to the desktop. On Linux, openOnDesktop
 * collects openers left from earlier calls, checks that xdg-open can be found, starts it and polls
 * briefly for an early failure. An opener that outlasts the wait goes on the list in running(),
 * which the next call goes through. On other systems SDL opens the link. That list is shared
 * without a lock, so calls must not overlap.
 */
#include "platform/sdl/DesktopLinks.h"

#include <SDL.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

// Passed to posix_spawnp below, so the opener inherits the game's environment, including its
// display and session settings.
extern char** environ;

namespace sdl {

std::string desktopFormOfLink(const std::string& url) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kStore{{
        {"market://details?", "https://play.google.com/store/apps/details?"},
        {"market://search?", "https://play.google.com/store/search?"},
        {"market://dev?", "https://play.google.com/store/apps/dev?"},
        {"market://apps/collection/", "https://play.google.com/store/apps/collection/"},
        {"itms-apps://", "https://"},
    }};
    for (const auto& [app, web] : kStore)
        if (url.size() >= app.size() && std::string_view(url).substr(0, app.size()) == app)
            return std::string(web) + url.substr(app.size());
    return url;
}

bool desktopLinkHandlerExists() {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__OpenBSD__) || defined(__NetBSD__)
    const char* path = std::getenv("PATH");
    // An unset PATH and an empty one are treated alike: both fall back to these three directories.
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty entry in PATH means the current directory, so "/a::/b" looks in /a, then ".",
        // then /b.
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/xdg-open";
        if (access(candidate.c_str(), X_OK) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

#ifdef __linux__
namespace {
// Openers still running when their wait ended; collected when they are done.
std::vector<pid_t>& running() {
    static std::vector<pid_t> pids;
    return pids;
}
void reapFinished() {
    auto& pids = running();
    // waitpid gives 0 while the opener still runs, which keeps it listed. Its pid means it has
    // finished and is now collected, and -1 means there is no such child to wait for; both drop
    // the entry. Without this, finished openers would stay behind as zombies.
    std::erase_if(pids, [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
}
}  // namespace
#endif

// Only the xdg-open path waits; SDL_OpenURL says at once.
LinkOpened openOnDesktop(const std::string& url, std::string* why, [[maybe_unused]] std::chrono::milliseconds wait) {
#ifdef __linux__
    reapFinished();
    if (!desktopLinkHandlerExists()) {
        if (why) *why = "xdg-open is not installed";
        return LinkOpened::NoHandler;
    }
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Standard input, output and errors all go to /dev/null, so the opener can neither read from
    // the game's terminal nor write to it.
    posix_spawn_file_actions_addopen(&quiet, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    // argv takes pointers to mutable characters, hence the local copies, which must live until the
    // spawn call returns.
    std::string program = "xdg-open", link = url;
    char* argv[] = {program.data(), link.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", &quiet, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (rc != 0) {
        if (why) *why = std::string("xdg-open could not be started (") + std::strerror(rc) + ")";
        // posix_spawnp returns the error number itself rather than setting errno. ENOENT here
        // means the program was not found after all, despite the check above.
        return rc == ENOENT ? LinkOpened::NoHandler : LinkOpened::Failed;
    }
    // A failing opener says so within milliseconds; a browser that starts may keep it busy.
    const auto until = std::chrono::steady_clock::now() + wait;
    // WNOHANG keeps each check from blocking; at 5 ms a step, a wait of 400 ms makes about 80
    // checks at most. With a wait of zero the loop is skipped and the opener is taken as having
    // succeeded.
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return LinkOpened::Opened;
            if (why)
                *why = WIFEXITED(status)
                           ? "xdg-open found no program for it (exit " + std::to_string(WEXITSTATUS(status)) + ")"
                           : std::string("xdg-open was stopped by a signal");
            return LinkOpened::Failed;
        }
        if (done < 0) return LinkOpened::Opened;  // not ours to wait for any more
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Remembered so that a later call can collect its exit status.
    running().push_back(pid);
    return LinkOpened::Opened;
#else
    if (SDL_OpenURL(url.c_str()) != 0) {
        if (why) *why = std::string("SDL: ") + SDL_GetError();
        return LinkOpened::Failed;
    }
    return LinkOpened::Opened;
#endif
}

}  // namespace sdl
