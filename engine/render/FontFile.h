#pragma once
// A font file's bytes for the text renderers. Where the system can, the file is mapped read-only:
// its pages are shared with every other program that reads the font, and only the parts the
// renderers touch are in memory. Elsewhere it is read whole. Everyone who opens the same file
// while a mapping of it is alive shares that one mapping.
#include <cstddef>
#include <memory>
#include <string>

namespace engine {

class FontFile {
public:
    // The bytes of `path`; nullptr when it is not a regular file, is empty or cannot be read.
    static std::shared_ptr<const FontFile> open(const std::string& path);

    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    const unsigned char* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    FontFile() = default;

    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    [[maybe_unused]] void* mapped_ = nullptr;  // the mapping, when the bytes are mapped (not on every system)
    std::string read_;                         // the bytes, when they were read instead
};

}  // namespace engine
