#pragma once
// Runs the real binary without a shell and collects its exit code and output.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace testutil {

struct ProcessResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

inline std::string drain(int fd) {
    std::string s;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

// Runs with the environment as it is, less the variables named in `unset`.
inline ProcessResult runProcess(const std::vector<std::string>& args, const std::vector<std::string>& unset = {}) {
    ProcessResult r;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    posix_spawn_file_actions_addclose(&fa, err[0]);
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
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(err[1]);
    if (rc != 0) {
        close(out[0]);
        close(err[0]);
        return r;
    }
    // Read stderr on the side so a chatty child never blocks on a full pipe.
    std::string errText;
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    char buf[4096];
    for (;;) {
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0) {
            r.out.append(buf, static_cast<std::size_t>(n));
        } else if (n == 0) {
            break;
        }
        ssize_t m;
        while ((m = read(err[0], buf, sizeof buf)) > 0) errText.append(buf, static_cast<std::size_t>(m));
    }
    fcntl(err[0], F_SETFL, 0);
    errText += drain(err[0]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = std::move(errText);
    return r;
}

}  // namespace testutil
