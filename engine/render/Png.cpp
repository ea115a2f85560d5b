// The PNG form of an image: read through libpng, written here (packed by ISA-L's deflate, or
// by zlib where that is not built in), and its atomic file write.
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>

#if defined(RS_HAVE_ISAL)
#include <isa-l/igzip_lib.h>
#endif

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

// Every alpha byte 255, looked at two pixels (a 64-bit word) at a time.
bool opaque(const Image& image) {
    constexpr std::uint64_t kAlphas = 0xff000000ff000000ull;  // of RGBA RGBA in memory, either byte order
    static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big);
    constexpr std::uint64_t kMask = std::endian::native == std::endian::little ? kAlphas : kAlphas >> 24;
    const std::uint8_t* p = image.rgba.data();
    const std::size_t n = image.rgba.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t two;
        std::memcpy(&two, p + i, 8);
        if ((two & kMask) != kMask) return false;
    }
    return i == n || p[i + 3] == 255;
}

void putU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// A chunk whose body is already in place at `at` + 8: its length, type and CRC written around it.
void sealChunk(std::uint8_t* at, const char (&type)[5], std::size_t bodySize) {
    putU32(at, static_cast<std::uint32_t>(bodySize));
    std::memcpy(at + 4, type, 4);
    uLong crc = crc32(0, at + 4, 4);
    for (std::size_t done = 0; done < bodySize;) {  // zlib takes 32-bit lengths
        const auto part = static_cast<uInt>(std::min<std::size_t>(bodySize - done, 1u << 30));
        crc = crc32(crc, at + 8 + done, part);
        done += part;
    }
    putU32(at + 8 + bodySize, static_cast<std::uint32_t>(crc));
}

// Rows `from` to `to` as the file stores them: each a filter byte then its samples (RGB or
// RGBA). Every row is stored as its difference from the row above (the "up" filter), which
// leaves long runs of zeros in the game's flat panels and smooth backgrounds.
void filterRows(const Image& image, bool rgb, int from, int to, std::vector<std::uint8_t>& diff, std::uint8_t* out) {
    const auto w = static_cast<std::size_t>(image.width);
    const std::size_t stride = w * (rgb ? 3 : 4);
    diff.resize(w * 4);
    for (int y = from; y < to; ++y) {
        const std::uint8_t* row = &image.rgba[static_cast<std::size_t>(y) * w * 4];
        std::uint8_t* o = out + static_cast<std::size_t>(y - from) * (stride + 1);
        *o++ = 2;  // up
        if (y == 0) {
            std::memcpy(diff.data(), row, w * 4);  // the row above the first is zeros
        } else {
            const std::uint8_t* above = row - w * 4;
            for (std::size_t i = 0; i < w * 4; ++i) diff[i] = static_cast<std::uint8_t>(row[i] - above[i]);
        }
        if (!rgb) {
            std::memcpy(o, diff.data(), stride);
            continue;
        }
        // Each alpha byte is dropped: a pixel's four bytes are stored and the next overwrites
        // the fourth; the last pixel's three go alone.
        for (std::size_t x = 0; x + 1 < w; ++x, o += 3) std::memcpy(o, &diff[x * 4], 4);
        std::memcpy(o, &diff[(w - 1) * 4], 3);
    }
}

// Packs bytes fed a few rows at a time into one zlib stream, appended to `file` from `at` on
// (grown as it fills). ISA-L's deflate where it is built in (several times as fast as zlib's
// fastest level, about as small), else zlib's.
class Packer {
public:
    Packer(std::vector<std::uint8_t>& file, std::size_t at) : file_(file), at_(at) {
#if defined(RS_HAVE_ISAL)
        stream_ = std::make_unique<isal_zstream>();
        isal_deflate_init(stream_.get());
        levelBuffer_ = std::make_unique_for_overwrite<std::uint8_t[]>(kLevelBytes);
        stream_->level = 1;
        stream_->level_buf = levelBuffer_.get();
        stream_->level_buf_size = kLevelBytes;
        stream_->gzip_flag = IGZIP_ZLIB;
        stream_->flush = NO_FLUSH;
        ok_ = true;
#else
        ok_ = deflateInit2(&z_, 1, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        open_ = ok_;
#endif
    }
    ~Packer() {
#if !defined(RS_HAVE_ISAL)
        if (open_) deflateEnd(&z_);
#endif
    }
    Packer(const Packer&) = delete;
    Packer& operator=(const Packer&) = delete;

    // False once packing failed. `last`: the stream ends with these bytes.
    bool feed(const std::uint8_t* data, std::size_t n, bool last) {
        while (ok_) {
            // The file is reserved as large as packing could ever make it and grown in steps as
            // it is written: no copy, and only the pages written are touched.
            if (at_ == file_.size()) file_.resize(file_.size() + (64u << 10));
            const auto room = static_cast<std::uint32_t>(std::min<std::size_t>(file_.size() - at_, 1u << 30));
            const auto in = static_cast<std::uint32_t>(std::min<std::size_t>(n, 1u << 30));
#if defined(RS_HAVE_ISAL)
            stream_->next_in = const_cast<std::uint8_t*>(data);
            stream_->avail_in = in;
            stream_->end_of_stream = last && in == n;
            stream_->next_out = &file_[at_];
            stream_->avail_out = room;
            ok_ = isal_deflate(stream_.get()) == COMP_OK;
            const std::size_t used = in - stream_->avail_in, made = room - stream_->avail_out;
            const bool ended = stream_->internal_state.state == ZSTATE_END;
#else
            z_.next_in = const_cast<Bytef*>(data);
            z_.avail_in = in;
            z_.next_out = &file_[at_];
            z_.avail_out = room;
            const int r = deflate(&z_, last && in == n ? Z_FINISH : Z_NO_FLUSH);
            ok_ = r == Z_OK || r == Z_STREAM_END || r == Z_BUF_ERROR;
            const std::size_t used = in - z_.avail_in, made = room - z_.avail_out;
            const bool ended = r == Z_STREAM_END;
#endif
            data += used;
            n -= used;
            at_ += made;
            // Done with these bytes once all are taken and, at the end, the stream is closed.
            if (n == 0 && (!last || ended)) return ok_;
            // Else it stopped for room to write in; anything else is a fault.
            if (ended || (used == 0 && made == 0 && at_ < file_.size())) return false;
        }
        return false;
    }
    std::size_t end() const {
        return at_;
    }

private:
    std::vector<std::uint8_t>& file_;
    std::size_t at_;
    bool ok_ = false;
#if defined(RS_HAVE_ISAL)
    static constexpr std::uint32_t kLevelBytes = ISAL_DEF_LVL1_SMALL;
    std::unique_ptr<isal_zstream> stream_;  // large (about 80 KiB): not on the stack
    std::unique_ptr<std::uint8_t[]> levelBuffer_;
#else
    z_stream z_{};
    bool open_ = false;
#endif
};

}  // namespace

// Screenshots are encoded at every game over, so speed comes first: an opaque picture (every
// screenshot) is written as RGB, a quarter less to pack, its rows "up"-filtered and packed at
// the fastest level, which packs the game's pictures about as small as adaptive filters would,
// in a fraction of the time. The rows are filtered and packed a strip at a time. The file: the
// signature, IHDR, sRGB, one IDAT, IEND.
std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return {};
    try {
        const bool rgb = opaque(image);
        const std::size_t rowBytes = static_cast<std::size_t>(image.width) * (rgb ? 3 : 4) + 1;
        static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        constexpr std::size_t kHeader = 8 + 25 + 13;  // signature, IHDR, sRGB
        const std::size_t raw = rowBytes * static_cast<std::size_t>(image.height);
        std::vector<std::uint8_t> file;
        file.reserve(kHeader + 8 + raw + raw / 1000 + (64u << 10) + 12);  // a stored stream, at worst
        file.resize(kHeader);
        std::memcpy(file.data(), kSignature, 8);
        std::uint8_t* ihdr = &file[16];
        putU32(ihdr, static_cast<std::uint32_t>(image.width));
        putU32(ihdr + 4, static_cast<std::uint32_t>(image.height));
        ihdr[8] = 8;              // bits a sample
        ihdr[9] = rgb ? 2 : 6;    // colour type: RGB or RGBA
        ihdr[10] = ihdr[11] = 0;  // deflate; adaptive filtering
        ihdr[12] = 0;             // not interlaced
        sealChunk(&file[8], "IHDR", 13);
        file[41] = 0;  // sRGB, perceptual
        sealChunk(&file[33], "sRGB", 1);

        file.resize(kHeader + 8);
        Packer packer(file, kHeader + 8);
        const int strip = static_cast<int>(std::max<std::size_t>(1, (64u << 10) / rowBytes));
        std::vector<std::uint8_t> rows(rowBytes * static_cast<std::size_t>(std::min(strip, image.height))), diff;
        for (int y = 0; y < image.height; y += strip) {
            const int to = std::min(image.height, y + strip);
            filterRows(image, rgb, y, to, diff, rows.data());
            if (!packer.feed(rows.data(), rowBytes * static_cast<std::size_t>(to - y), to == image.height)) return {};
        }
        const std::size_t packed = packer.end() - (kHeader + 8);
        // A chunk holds under 2 GiB; no picture the reader takes comes near that.
        if (packed > 0x7fffffffu) return {};
        file.resize(packer.end() + 4 + 12);
        sealChunk(&file[kHeader], "IDAT", packed);
        sealChunk(&file[packer.end() + 4], "IEND", 0);
        return file;
    } catch (const std::bad_alloc&) {
        return {};
    }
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
