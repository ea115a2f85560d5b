#pragma once
// Runs the real binary without a shell and collects its exit code and output.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace testutil {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    bool timedOut = false;  // killed at the deadline; err ends with a line saying so
};

// Long enough for the slowest window run under the sanitizers on a loaded machine, and short of
// the test's own ctest TIMEOUT, so that a hung child fails its test with a clear line instead of
// stalling the whole run.
inline constexpr std::chrono::seconds kProcessTimeout{240};

inline std::string drain(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Runs with the environment as it is, less the variables named in `unset`. The child gets a
// process group of its own, so that what it starts (xvfb-run's server) goes with it when it is
// killed at the deadline.
inline ProcessResult runProcess(const std::vector<std::string>& args, const std::vector<std::string>& unset = {},
                                std::chrono::seconds timeout = kProcessTimeout) {
    ProcessResult r;
    int out[2], err[2];
    if (pipe(out) != 0) return r;
    if (pipe(err) != 0) {
        close(out[0]);
        close(out[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        bool keep = true;
        for (const auto& u : unset)
            if (std::string(*e).rfind(u + "=", 0) == 0) keep = false;
        if (keep) env.push_back(*e);
    }
    env.push_back(nullptr);
    const int rc = posix_spawn(&pid, argv[0], &fa, &attr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        return r;
    }
    // Both pipes are read as they fill, so a chatty child never blocks on a full one, until
    // both are closed or the deadline passes.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&r.out, &r.err};
    int openPipes = 2;
    char buf[4096];
    while (openPipes > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            r.timedOut = true;
            break;
        }
        const int ready = poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000)));
        if (ready < 0 && errno != EINTR) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                sinks[i]->append(buf, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
                --openPipes;
            }
        }
    }
    close(out[0]);
    close(err[0]);
    // A child that closed its output may still be running: it has until the same deadline.
    int status = 0;
    pid_t done = 0;
    while (!r.timedOut && (done = waitpid(pid, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() >= deadline)
            r.timedOut = true;
        else
            usleep(10'000);
    }
    if (r.timedOut) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        // First, where a failure message that shows only the start of the output still has it.
        r.err = "[test] " + args[0] + " did not finish within " + std::to_string(timeout.count()) +
                " s and was killed\n" + r.err;
    }
    if (done < 0 && !r.timedOut) return r;  // not ours to wait for: exit code -1
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return r;
}

}  // namespace testutil
