#include "platform/posix/PosixFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/store/TempFiles.h"

namespace posix {
namespace {

using engine::FileResult;

std::string errnoText(int err) {
    return std::generic_category().message(err);
}

FileResult failed(std::string problem) {
    return {FileResult::Failed, std::move(problem), {}};
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const auto n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Writes the bytes to a new temporary file beside `file`, synced and closed; `tmp` receives its
// name. Returns what went wrong, or nothing; on a failure no temporary file is left.
std::string writeTemp(const std::filesystem::path& file, std::string_view bytes, std::filesystem::path& tmp) {
    // A new name of our own, created exclusively: a link or file planted beside the target is
    // never followed nor reused.
    const int fd = engine::createTempBeside(file, tmp);
    if (fd < 0) {
        const int err = errno;
        return "cannot create a temporary file beside it: " + errnoText(err);
    }
    std::string problem;
    if (!writeAll(fd, bytes)) {
        const int err = errno;
        problem = "cannot write the temporary file: " + errnoText(err);
    } else if (::fsync(fd) != 0) {
        const int err = errno;
        problem = "cannot sync the temporary file: " + errnoText(err);
    }
    // close() reports delayed write errors on some file systems.
    if (::close(fd) != 0 && problem.empty()) {
        const int err = errno;
        problem = "cannot close the temporary file: " + errnoText(err);
    }
    if (!problem.empty()) ::unlink(tmp.c_str());
    return problem;
}

}  // namespace

FileResult PosixFileSystem::readWhole(const std::filesystem::path& file) {
    // O_NONBLOCK so a FIFO in the file's place cannot hang the caller.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT) return {FileResult::Missing, {}, {}};
        return {err == ENOTDIR ? FileResult::Blocked : FileResult::Failed, errnoText(err), {}};
    }
    FileResult result;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        result = failed(errnoText(err));
    } else if (!S_ISREG(st.st_mode)) {
        result = failed("not a regular file");
    } else {
        char buf[8192];
        for (;;) {
            const auto n = ::read(fd, buf, sizeof buf);
            if (n < 0) {
                const int err = errno;
                if (err == EINTR) continue;
                result = failed("read failed: " + errnoText(err));
                break;
            }
            if (n == 0) break;
            result.bytes.append(buf, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (result.outcome != FileResult::Done) result.bytes.clear();
    return result;
}

FileResult PosixFileSystem::writeWhole(const std::filesystem::path& file, std::string_view bytes,
                                       const std::function<void()>& beforeReplace) {
    std::filesystem::path tmp;
    if (auto problem = writeTemp(file, bytes, tmp); !problem.empty()) return failed(std::move(problem));
    if (beforeReplace) {
        try {
            beforeReplace();
        } catch (...) {
            ::unlink(tmp.c_str());
            throw;
        }
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        return failed("cannot replace the file: " + errnoText(err));
    }

    // The rename is durable only once the directory entry is on disk.
    const auto dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) {
        const int err = errno;
        return failed("cannot open directory " + dir.string() + ": " + errnoText(err));
    }
    const bool synced = ::fsync(dfd) == 0 || errno == EINVAL || errno == ENOTSUP;
    const int syncErr = errno;
    ::close(dfd);
    if (!synced) return failed("cannot sync directory " + dir.string() + ": " + errnoText(syncErr));
    return {};
}

FileResult PosixFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) == 0) return {};
    const int err = errno;
    if (err == ENOENT) return {FileResult::Missing, errnoText(err), {}};
    return failed(errnoText(err));
}

}  // namespace posix

namespace engine {

FileSystem& localFiles() {
    static posix::PosixFileSystem files;
    return files;
}

}  // namespace engine
