/*
 * Opens font files and hands out shared, read-only views of their bytes. A table of weak
 * references keyed by the path text lets a later open return the object that is still alive.
 * Otherwise the file is mapped, or read whole where mapping is unavailable or fails. The table
 * owns nothing, so the bytes go when the last holder lets go.
 */
#include "engine/render/FontFile.h"

#include <map>
#include <mutex>

#include "engine/store/FileSystem.h"

#if defined(__unix__) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#define RS_MAP_FONTS 1
#endif

namespace engine {

namespace {

struct OpenFiles {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const FontFile>> byPath;
};

OpenFiles& openFiles() {
    static OpenFiles files;
    return files;
}

}  // namespace

std::shared_ptr<const FontFile> FontFile::open(const std::string& path) {
    if (path.empty()) return nullptr;
    OpenFiles& files = openFiles();
    // Held through the whole open, so that two threads asking for one path cannot both load it.
    std::lock_guard<std::mutex> lock(files.mutex);
    if (auto it = files.byPath.find(path); it != files.byPath.end()) {
        if (auto kept = it->second.lock()) return kept;
    }
    std::shared_ptr<FontFile> file(new FontFile);
#ifdef RS_MAP_FONTS
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            void* m = mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
            if (m != MAP_FAILED) {
                file->mapped_ = m;
                file->data_ = static_cast<const unsigned char*>(m);
                file->size_ = static_cast<std::size_t>(st.st_size);
            }
        }
        // A mapping outlives its descriptor, so the descriptor is closed whether or not mmap
        // succeeded.
        close(fd);
    }
#endif
    if (!file->data_) {
        file->read_ = readWholeOrEmpty(path);
        if (file->read_.empty()) return nullptr;
        file->data_ = reinterpret_cast<const unsigned char*>(file->read_.data());
        file->size_ = file->read_.size();
    }
    // Entries of files no longer open are dropped as others are opened.
    std::erase_if(files.byPath, [](const auto& e) { return e.second.expired(); });
    files.byPath[path] = file;
    return file;
}

FontFile::~FontFile() {
#ifdef RS_MAP_FONTS
    if (mapped_) munmap(mapped_, size_);
#endif
}

}  // namespace engine
