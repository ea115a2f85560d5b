// The PNG form of an image through libpng, and its atomic file write.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/render/Image.h"
#include "engine/store/TempFiles.h"

namespace engine {

namespace {

// Refuse pictures whose pixel buffer could not sensibly be held (a corrupt or hostile header).
constexpr png_uint_32 kMaxSide = 16384;
constexpr std::uint64_t kMaxPixels = 1ull << 25;  // 128 MiB of RGBA
// Deflate packs at most about 1032 bytes into one; a header claiming rows that the file's size
// cannot hold is refused before anything is allocated for them.
constexpr std::uint64_t kMaxDeflateRatio = 1100;

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

std::string errnoText() {
    return std::strerror(errno);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Frees libpng's state for the image however the function is left.
struct ImageGuard {
    png_image& image;
    ~ImageGuard() { png_image_free(&image); }
};

// The reader's input, and the last message libpng gave.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size, pos;
    std::string message;
    std::string warning;  // the first: it says why a header was refused
};

void onPngError(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    if (src) src->message = message ? message : "unknown error";
    png_longjmp(png, 1);
}

void onPngWarning(png_structp png, png_const_charp message) {
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    if (src && src->warning.empty() && message) src->warning = message;
}

void readFromSource(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "the file ends early");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// The two steps that can end in libpng's error jump: no object of ours lives in their frames.
// The header, with every transform to 8-bit RGBA set: palette and grey expanded, 16-bit samples
// cut to their high byte, an opaque alpha added where there is none, interlacing undone.
bool readHeader(png_structp png, png_infop info, png_uint_32& w, png_uint_32& h) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, nullptr, nullptr, nullptr);
    png_set_expand(png);
    png_set_strip_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<png_size_t>(w) * 4) png_error(png, "unexpected row layout");
    return true;
}

bool readRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// The writer's output. Its failures only say that it failed (encodePng returns nothing).
struct PngSink {
    std::vector<std::uint8_t> bytes;
};

void onWriteError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWriteWarning(png_structp, png_const_charp) {}

void writeToSink(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    bool stored = true;
    try {
        sink->bytes.insert(sink->bytes.end(), data, data + n);
    } catch (...) {
        stored = false;
    }
    if (!stored) png_error(png, "out of memory for the PNG file");  // outside the handler: it jumps
}

bool opaque(const Image& image) {
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return true;
}

// Screenshots are encoded at every game over, so speed comes first. An opaque picture (every
// screenshot) is written as RGB: a quarter less to pack. Each row is stored as its difference
// from the row above (the "up" filter), which leaves long runs of zeros in the game's flat
// panels and smooth backgrounds; zlib's fastest level packs those about as small as libpng's
// adaptive filters would, in a fraction of the time.
bool writeImage(png_structp png, png_infop info, const Image& image, bool rgb) {
    if (setjmp(png_jmpbuf(png))) return false;
    const auto w = static_cast<png_uint_32>(image.width), h = static_cast<png_uint_32>(image.height);
    png_set_IHDR(png, info, w, h, 8, rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    if (rgb) png_set_filler(png, 0, PNG_FILLER_AFTER);  // the rows hold RGBA: each alpha is dropped
    for (png_uint_32 y = 0; y < h; ++y) png_write_row(png, &image.rgba[static_cast<std::size_t>(y) * w * 4]);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onWriteError, onWriteWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    struct Free {
        png_structp& png;
        png_infop& info;
        ~Free() { png_destroy_write_struct(&png, &info); }
    } freeState{png, info};
    if (!info) return {};
    PngSink sink;
    // Pictures of the game pack well below a byte a pixel.
    sink.bytes.reserve(static_cast<std::size_t>(image.width) * image.height / 2 + 4096);
    png_set_write_fn(png, &sink, writeToSink, nullptr);
    if (!writeImage(png, info, image, opaque(image))) return {};
    return std::move(sink.bytes);
}

std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) {
        setError(error, "not a PNG file (bad signature)");
        return std::nullopt;
    }
    PngSource src{data, size, 8, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    struct Free {
        png_structp& png;
        png_infop& info;
        ~Free() { png_destroy_read_struct(&png, &info, nullptr); }
    } freeState{png, info};
    if (!info) {
        setError(error, "out of memory for the PNG reader");
        return std::nullopt;
    }
    // Limits are set before anything is read: ancillary chunks and image sides.
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, 8u << 20);
    png_set_read_fn(png, &src, readFromSource);
    png_set_sig_bytes(png, 8);
    png_uint_32 w = 0, h = 0;
    if (!readHeader(png, info, w, h)) {
        setError(error, "bad PNG header: " + src.message + (src.warning.empty() ? "" : " (" + src.warning + ")"));
        return std::nullopt;
    }
    if (std::uint64_t{w} * h > kMaxPixels) {
        setError(error, "PNG of " + std::to_string(w) + "x" + std::to_string(h) + " pixels is larger than " +
                            std::to_string(kMaxPixels) + " pixels in all");
        return std::nullopt;
    }
    // At least one bit a pixel and a filter byte a row.
    if (std::uint64_t{h} * (1 + (std::uint64_t{w} + 7) / 8) > kMaxDeflateRatio * size + 1024) {
        setError(error, "PNG claims " + std::to_string(w) + "x" + std::to_string(h) + " pixels, more than its " +
                            std::to_string(size) + " bytes can hold");
        return std::nullopt;
    }
    Image image(static_cast<int>(w), static_cast<int>(h));
    std::vector<png_bytep> rows(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = &image.rgba[static_cast<std::size_t>(y) * w * 4];
    if (!readRows(png, rows.data())) {
        setError(error, "bad PNG data: " + src.message);
        return std::nullopt;
    }
    return image;
}

bool writePng(const Image& image, const std::filesystem::path& path, std::string* error) {
    try {
        if (image.empty()) {
            setError(error, "writePng: cannot write '" + path.string() + "': the image is empty");
            return false;
        }
        if (image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
            setError(error, "writePng: cannot write '" + path.string() + "': pixel buffer size does not match " +
                                std::to_string(image.width) + "x" + std::to_string(image.height));
            return false;
        }
        if (path.filename().empty()) {
            setError(error, "writePng: '" + path.string() + "' does not name a file");
            return false;
        }
        // Only a regular file is replaced: never a link, a device or anything else in its place.
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            setError(error, "writePng: '" + path.string() + "' is not a regular file; not replaced");
            return false;
        }
        const std::vector<std::uint8_t> bytes = encodePng(image);
        if (bytes.empty()) {
            setError(error, "writePng: cannot encode '" + path.string() + "'");
            return false;
        }
        std::filesystem::path tmp;
        const int fd = createTempBeside(path, tmp);
        if (fd < 0) {
            setError(error, "writePng: cannot create '" + tmp.string() + "': " + errnoText());
            return false;
        }
        auto fail = [&](const std::string& what) {
            setError(error, "writePng: " + what + " '" + tmp.string() + "': " + errnoText());
            ::unlink(tmp.c_str());
            return false;
        };
        if (!writeAll(fd, bytes.data(), bytes.size())) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return fail("cannot write");
        }
        if (::fsync(fd) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return fail("cannot flush");
        }
        if (::close(fd) != 0) return fail("cannot close");
        if (::rename(tmp.c_str(), path.c_str()) != 0) {
            const int e = errno;
            ::unlink(tmp.c_str());
            setError(error,
                     "writePng: cannot rename '" + tmp.string() + "' to '" + path.string() + "': " + std::strerror(e));
            return false;
        }
        // Make the rename itself durable; failing here does not undo a complete file.
        std::filesystem::path dir = path.parent_path();
        if (dir.empty()) dir = ".";
        const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dfd >= 0) {
            ::fsync(dfd);
            ::close(dfd);
        }
        return true;
    } catch (const std::exception& e) {
        setError(error, std::string("writePng: ") + e.what());
    } catch (...) {
        setError(error, "writePng: unknown failure");
    }
    return false;
}

std::optional<Image> readPng(const std::filesystem::path& path, std::string* error) {
    try {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            setError(error, "readPng: cannot open '" + path.string() + "': " + errnoText());
            return std::nullopt;
        }
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        auto image = decodePng(bytes.data(), bytes.size(), &why);
        if (!image) setError(error, "readPng: '" + path.string() + "': " + why);
        return image;
    } catch (const std::exception& e) {
        setError(error, std::string("readPng: ") + e.what());
    } catch (...) {
        setError(error, "readPng: unknown failure");
    }
    return std::nullopt;
}

}  // namespace engine
