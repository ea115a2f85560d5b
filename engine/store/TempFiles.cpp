/*
 * Saves a file by filling a temporary sibling completely, syncing it and renaming it over the
 * target, so a reader opening the target finds the old bytes or the new ones. The temporary name
 * carries the writer's process id. The clean-up reads that id back out of the name to tell files
 * whose writer is gone from those still being written, so the name built in createTempBeside and
 * the parsing in ownerPid must change together.
 */
#include "engine/store/TempFiles.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "engine/log.h"

namespace engine {
namespace {

constexpr std::string_view kMark = ".tmp";

bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// The process id in a name of our form, or 0.
long ownerPid(std::string_view name) {
    // The last mark counts, so a target that itself contains ".tmp" still parses: "a.tmp.tmp12-3"
    // gives 12.
    const auto mark = name.rfind(kMark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    const std::string_view rest = name.substr(mark + kMark.size());
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos) return 0;
    const std::string_view pid = rest.substr(0, dash), n = rest.substr(dash + 1);
    // Nine digits fit a 32-bit long, so the conversion below cannot overflow.
    if (!allDigits(pid) || !allDigits(n) || pid.size() > 9) return 0;
    long value = 0;
    std::from_chars(pid.data(), pid.data() + pid.size(), value);
    return value;
}

}  // namespace

int createTempBeside(const std::filesystem::path& target, std::filesystem::path& tmp) {
    // Shared by all threads, so concurrent saves of one target try different names.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 8; ++attempt) {
        tmp = target;
        tmp += std::string(kMark) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a taken name is worth another try; other errors return at once with errno as open()
        // set it.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool replaceFile(const std::filesystem::path& target, std::span<const std::uint8_t> data, std::string& error) {
    auto fail = [&](const std::string& what, int err) {
        error = "cannot save " + target.string() + ": " + what + " (" + std::strerror(err) + ")";
        return false;
    };
    std::filesystem::path tmp;
    const int fd = createTempBeside(target, tmp);
    if (fd < 0) return fail("cannot create a temporary file beside it", errno);
    // Keeps the first failure: the later steps are then skipped, except close(), which must run
    // either way.
    int err = 0;
    std::string what;
    // write() may take only part: of 10 bytes it may accept 6, and the next turn sends 4 from
    // offset 6. Empty data skips the loop and gives an empty file.
    for (std::size_t done = 0; done < data.size() && !err;) {
        const auto n = ::write(fd, data.data() + done, data.size() - done);
        if (n >= 0)
            done += static_cast<std::size_t>(n);
        else if (errno != EINTR)
            err = errno, what = "cannot write the temporary file";
    }
    // Must precede the rename, or a power cut could leave the new name on disk without its
    // contents.
    if (!err && ::fsync(fd) != 0) err = errno, what = "cannot sync the temporary file";
    // close() reports delayed write errors on some file systems.
    if (::close(fd) != 0 && !err) err = errno, what = "cannot close the temporary file";
    if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno, what = "cannot replace it";
    if (err) {
        ::unlink(tmp.c_str());
        return fail(what, err);
    }
    // The rename is durable only once the directory entry is on disk.
    const auto dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return fail("cannot open its directory to sync it", errno);
    // EINVAL and ENOTSUP come from file systems that cannot sync a directory, so they count as
    // done.
    const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
    err = errno;
    ::close(dfd);
    if (!synced) return fail("cannot sync its directory", err);
    return true;
}

bool isOurTempName(const std::string& fileName) {
    return ownerPid(fileName) > 0;
}

void removeStaleTempFiles(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        const long pid = ownerPid(p.filename().string());
        // Signal 0 below delivers nothing and only asks whether the process exists; EPERM means it
        // does, under another user.
        if (pid <= 0) continue;
        // A process of that id still running may be writing it now.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) continue;
        struct stat st {};
        // lstat() looks at a link itself and unlink() removes only the link; a directory with a
        // matching name is left alone.
        if (::lstat(p.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) continue;
        if (::unlink(p.c_str()) == 0) Log::warn("Removed a temporary file left by a stopped write: " + p.string());
    }
}

}  // namespace engine
