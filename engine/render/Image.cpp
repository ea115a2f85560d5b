#include "engine/render/Image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

namespace {

std::uint8_t toByte(float v) {
    if (!(v > 0.0f)) return 0;  // also catches NaN
    if (v >= 1.0f) return 255;
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

constexpr std::array<std::uint8_t, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Refuse pictures whose pixel buffer could not sensibly be held (a corrupt or hostile header).
constexpr std::uint64_t kMaxPixels = 1ull << 28;

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t getU32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void putChunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t n) {
    putU32(out, static_cast<std::uint32_t>(n));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (n) out.insert(out.end(), data, data + n);
    const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(n + 4));
    putU32(out, static_cast<std::uint32_t>(crc));
}

int paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

std::string errnoText() { return std::strerror(errno); }

// Writes all of the bytes, retrying on short writes and interrupts.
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

}  // namespace

Image::Image(int w, int h, Color fill) : width(std::max(w, 0)), height(std::max(h, 0)) {
    rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    const std::uint8_t px[4] = {toByte(fill.r), toByte(fill.g), toByte(fill.b), toByte(fill.a)};
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], px, 4);
}

Color Image::pixel(int x, int y) const {
    if (!contains(x, y)) return Color::clear();
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return Color::rgb8(p[0], p[1], p[2], p[3]);
}

void Image::setPixel(int x, int y, Color c) {
    if (!contains(x, y)) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

void Image::blend(int x, int y, Color c) {
    if (!contains(x, y)) return;
    const float sa = std::clamp(c.a, 0.0f, 1.0f);
    if (!(sa > 0.0f)) return;
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    if (sa >= 1.0f || p[3] == 0) {  // nothing shows through: the source as it is
        p[0] = toByte(c.r);
        p[1] = toByte(c.g);
        p[2] = toByte(c.b);
        p[3] = toByte(sa);
        return;
    }
    const float da = p[3] / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    const float kd = da * (1.0f - sa);
    auto mix = [&](float s, std::uint8_t d) {
        return toByte((std::clamp(s, 0.0f, 1.0f) * sa + (d / 255.0f) * kd) / oa);
    };
    p[0] = mix(c.r, p[0]);
    p[1] = mix(c.g, p[1]);
    p[2] = mix(c.b, p[2]);
    p[3] = toByte(oa);
}

std::vector<std::uint8_t> encodePng(const Image& image) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) return {};
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    // Each row gets the Sub filter when that makes its bytes smaller in sum, else none: a cheap
    // heuristic that roughly halves the size of flat generated art at no real cost.
    std::vector<std::uint8_t> raw((stride + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = &image.rgba[y * stride];
        std::uint8_t* outRow = &raw[y * (stride + 1)];
        std::uint64_t costNone = 0, costSub = 0;
        for (std::size_t i = 0; i < stride; ++i) {
            const std::uint8_t sub = static_cast<std::uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0));
            costNone += row[i] < 128 ? row[i] : 256 - row[i];
            costSub += sub < 128 ? sub : 256 - sub;
        }
        if (costSub < costNone) {
            outRow[0] = 1;
            for (std::size_t i = 0; i < stride; ++i)
                outRow[i + 1] = static_cast<std::uint8_t>(row[i] - (i >= 4 ? row[i - 4] : 0));
        } else {
            outRow[0] = 0;
            std::memcpy(outRow + 1, row, stride);
        }
    }
    uLongf zSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> z(zSize);
    // The fastest level: screenshots are encoded at every game over; the file is a little larger.
    if (compress2(z.data(), &zSize, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) return {};

    std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
    std::vector<std::uint8_t> ihdr;
    putU32(ihdr, static_cast<std::uint32_t>(image.width));
    putU32(ihdr, static_cast<std::uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", ihdr.data(), ihdr.size());
    putChunk(out, "IDAT", z.data(), zSize);
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size, std::string* error) {
    if (!data || size < kSignature.size() || std::memcmp(data, kSignature.data(), kSignature.size()) != 0) {
        setError(error, "not a PNG file (bad signature)");
        return std::nullopt;
    }
    std::size_t pos = kSignature.size();
    std::uint32_t w = 0, h = 0;
    int channels = 0;
    bool haveHeader = false, haveEnd = false;
    std::vector<std::uint8_t> z;
    while (pos + 12 <= size) {
        const std::uint32_t n = getU32(data + pos);
        if (n > size - pos - 12) {
            setError(error, "truncated PNG chunk");
            return std::nullopt;
        }
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        const uLong crc = crc32(0L, type, static_cast<uInt>(n + 4));
        if (crc != getU32(body + n)) {
            setError(error, "PNG chunk CRC mismatch");
            return std::nullopt;
        }
        pos += 12 + n;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (n != 13) {
                setError(error, "bad PNG header chunk");
                return std::nullopt;
            }
            w = getU32(body);
            h = getU32(body + 4);
            const int depth = body[8], colourType = body[9];
            if (depth != 8 || (colourType != 2 && colourType != 6)) {
                setError(error, "unsupported PNG format (bit depth " + std::to_string(depth) + ", colour type " +
                                    std::to_string(colourType) + "): only 8-bit RGB and RGBA are read");
                return std::nullopt;
            }
            if (body[10] != 0 || body[11] != 0) {
                setError(error, "unsupported PNG compression or filter method");
                return std::nullopt;
            }
            if (body[12] != 0) {
                setError(error, "unsupported PNG: interlaced images are not read");
                return std::nullopt;
            }
            if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu ||
                static_cast<std::uint64_t>(w) * h > kMaxPixels) {
                setError(error, "PNG size out of range (" + std::to_string(w) + "x" + std::to_string(h) + ")");
                return std::nullopt;
            }
            channels = colourType == 6 ? 4 : 3;
            haveHeader = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            z.insert(z.end(), body, body + n);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            haveEnd = true;
            break;
        } else if (!(type[0] & 0x20)) {  // an unknown critical chunk (e.g. PLTE) changes the meaning
            const std::string name(reinterpret_cast<const char*>(type), 4);
            setError(error, "unsupported PNG critical chunk '" + name + "'");
            return std::nullopt;
        }
    }
    if (!haveHeader || !haveEnd || z.empty()) {
        setError(error, "incomplete PNG (missing IHDR, IDAT or IEND)");
        return std::nullopt;
    }
    const std::size_t stride = static_cast<std::size_t>(w) * channels;
    const std::size_t expected = (stride + 1) * h;
    std::vector<std::uint8_t> raw(expected);
    uLongf rawSize = static_cast<uLongf>(expected);
    if (uncompress(raw.data(), &rawSize, z.data(), static_cast<uLong>(z.size())) != Z_OK || rawSize != expected) {
        setError(error, "PNG image data is corrupt");
        return std::nullopt;
    }
    // Undo the row filters in place; each row refers to the already unfiltered row above it.
    const std::size_t bpp = static_cast<std::size_t>(channels);
    for (std::uint32_t y = 0; y < h; ++y) {
        std::uint8_t* row = &raw[y * (stride + 1)];
        const int filter = row[0];
        std::uint8_t* cur = row + 1;
        const std::uint8_t* up = y > 0 ? &raw[(y - 1) * (stride + 1) + 1] : nullptr;
        for (std::size_t i = 0; i < stride; ++i) {
            const int a = i >= bpp ? cur[i - bpp] : 0;
            const int b = up ? up[i] : 0;
            const int c = (up && i >= bpp) ? up[i - bpp] : 0;
            int pred = 0;
            switch (filter) {
                case 0: pred = 0; break;
                case 1: pred = a; break;
                case 2: pred = b; break;
                case 3: pred = (a + b) / 2; break;
                case 4: pred = paeth(a, b, c); break;
                default: setError(error, "PNG row has an unknown filter type"); return std::nullopt;
            }
            cur[i] = static_cast<std::uint8_t>(cur[i] + pred);
        }
    }
    Image image(static_cast<int>(w), static_cast<int>(h));
    for (std::uint32_t y = 0; y < h; ++y) {
        const std::uint8_t* src = &raw[y * (stride + 1) + 1];
        std::uint8_t* dst = &image.rgba[static_cast<std::size_t>(y) * w * 4];
        for (std::uint32_t x = 0; x < w; ++x, src += channels, dst += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = channels == 4 ? src[3] : 255;
        }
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
        const std::vector<std::uint8_t> bytes = encodePng(image);
        if (bytes.empty()) {
            setError(error, "writePng: cannot encode '" + path.string() + "'");
            return false;
        }
        static std::atomic<unsigned> counter{0};
        std::filesystem::path tmp = path;
        tmp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

        const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
            setError(error, "writePng: cannot rename '" + tmp.string() + "' to '" + path.string() +
                                "': " + std::strerror(e));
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
