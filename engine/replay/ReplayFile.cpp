/*
 * Packs frames into a compact byte stream and reads them back. Writer::add compares a frame with
 * the previous one and appends a record of the changed groups, or lengthens a run of unchanged
 * frames; bytes() wraps header text, settings and deflated records with a length and a checksum.
 * Reader::parse undoes these layers and decodes every frame once on a copy before handing out a
 * Reader, whose next() applies the records to a running frame. Both sides start from the header's
 * step and screen and must treat the fields in the same order, or the bytes that follow are
 * misread.
 */
#include "engine/replay/ReplayFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/store/TempFiles.h"

namespace engine::replay {

namespace {

constexpr char kMagic[8] = {'R', 'S', 'R', 'E', 'P', 'L', 'A', 'Y'};
constexpr std::size_t kFixedPart = 8 + 4 + 2;  // magic, length, version
// Upper limit for the unpacked records, 268,435,456 bytes, checked before memory is reserved for
// them.
constexpr std::uint32_t kMaxFrameBytes = 256u << 20;
constexpr int kKeys = static_cast<int>(KeyCode::Count);

// First byte of a record: one bit for each group of fields that follows, in ascending bit order. A
// byte of 0 marks a run of unchanged frames instead, and kKnown is the union of the seven bits.
enum Bits : std::uint8_t {
    kStep = 0x01,
    kPointer = 0x02,
    kButtons = 0x04,
    kKeysBit = 0x08,
    kTouches = 0x10,
    kScreen = 0x20,
    kFlags = 0x40,
    kKnown = 0x7F,
};

// ---- writing -------------------------------------------------------------------------------

void putU8(std::vector<std::uint8_t>& o, std::uint8_t v) {
    o.push_back(v);
}
void putU16(std::vector<std::uint8_t>& o, std::uint16_t v) {
    o.push_back(static_cast<std::uint8_t>(v));
    o.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Least significant byte first, whatever the machine's own order; Cursor::u32 puts it together the
// same way.
void putU32(std::vector<std::uint8_t>& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
// Seven bits to a byte, lowest first, with the top bit set while more follow: 300 becomes 0xAC
// 0x02, and values below 128 take one byte.
void putVarint(std::vector<std::uint8_t>& o, std::uint64_t v) {
    while (v >= 0x80) {
        o.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    o.push_back(static_cast<std::uint8_t>(v));
}
// Folds the sign into the lowest bit so that small negative numbers stay short: 0, -1, 1, -2
// become 0, 1, 2, 3.
void putZigzag(std::vector<std::uint8_t>& o, long long v) {
    putVarint(o, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
void putF32(std::vector<std::uint8_t>& o, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    putU32(o, u);
}
// The length goes first, so the text may hold any byte, line breaks included.
void putBytes(std::vector<std::uint8_t>& o, const std::string& s) {
    putU32(o, static_cast<std::uint32_t>(s.size()));
    o.insert(o.end(), s.begin(), s.end());
}

bool sameF(float a, float b) {
    // Bit for bit: a replay must tell 0 from -0 and keep NaNs as they came.
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}
bool sameV(Vec2 a, Vec2 b) {
    return sameF(a.x, b.x) && sameF(a.y, b.y);
}

// Three bits to a button, down, held and up from the lowest: button 1 merely held gives 2 << 3 =
// 16. Nine bits are used, hence the 16-bit result.
std::uint16_t buttonBits(const InputState& s) {
    std::uint16_t b = 0;
    for (int i = 0; i < 3; ++i)
        b |= static_cast<std::uint16_t>((s.mouseDown[i] | s.mouseHeld[i] << 1 | s.mouseUp[i] << 2) << (3 * i));
    return b;
}
std::uint8_t keyBits(const InputState& s, int k) {
    return static_cast<std::uint8_t>(s.keyDown[k] | s.keyHeld[k] << 1 | s.keyUp[k] << 2);
}
// Order matters: the same fingers listed in another order count as a change and are written again.
bool sameTouches(const std::vector<Touch>& a, const std::vector<Touch>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].fingerId != b[i].fingerId || !sameV(a[i].position, b[i].position) ||
            !sameV(a[i].deltaPosition, b[i].deltaPosition) || !sameF(a[i].deltaTime, b[i].deltaTime) ||
            a[i].tapCount != b[i].tapCount || a[i].phase != b[i].phase)
            return false;
    return true;
}
bool sameScreen(const ScreenState& a, const ScreenState& b) {
    return a.width == b.width && a.height == b.height && sameF(a.safeArea.x, b.safeArea.x) &&
           sameF(a.safeArea.y, b.safeArea.y) && sameF(a.safeArea.width, b.safeArea.width) &&
           sameF(a.safeArea.height, b.safeArea.height) && a.orientation == b.orientation && sameF(a.dpi, b.dpi);
}
// Bits 0 and 1 are lasting state, bits 2 to 4 are events of a single frame; add() and decode()
// depend on this split.
std::uint8_t flagBits(const Frame& f) {
    return static_cast<std::uint8_t>(f.input.touchSupported | f.input.mousePresent << 1 | f.events.focusLost << 2 |
                                     f.events.interstitialClosed << 3 | f.events.rewardedClosed << 4);
}

long long toMicros(double s) {
    return std::llround(s * 1e6);
}
double fromMicros(long long us) {
    return static_cast<double>(us) / 1e6;
}

// Hexadecimal floating point keeps the exact value, which a short decimal would round; 0.5 prints
// as 0x1p-1 and strtod reads it back unchanged.
std::string hexDouble(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%a", d);
    return buf;
}

// One key=value line for each entry. parseHeader splits at line breaks, so a value must not
// contain one; the free-form settings are stored as a separate block for that reason.
std::string headerText(const Header& h) {
    std::ostringstream s;
    s << "game=" << h.gameVersion << "\n"
      << "seed=" << h.seed << "\n"
      << "screen=" << h.screen.width << "x" << h.screen.height << "\n"
      << "safearea=" << hexDouble(h.screen.safeArea.x) << " " << hexDouble(h.screen.safeArea.y) << " "
      << hexDouble(h.screen.safeArea.width) << " " << hexDouble(h.screen.safeArea.height) << "\n"
      << "orientation=" << static_cast<int>(h.screen.orientation) << "\n"
      << "dpi=" << hexDouble(h.screen.dpi) << "\n"
      << "platform=" << h.platform << "\n"
      << "backend=" << h.backend << "\n"
      << "ads=" << (h.testAds ? "test" : "none") << "\n"
      << "step=" << hexDouble(h.step) << "\n"
      << "from=" << h.from << "\n"
      << "score=" << h.score << "\n";
    return s.str();
}

// ---- reading -------------------------------------------------------------------------------

struct Cursor {
    std::span<const std::uint8_t> b;
    std::size_t at = 0;
    bool ok = true;
    bool need(std::size_t n) {
        // Compares with what is left instead of adding n to at, so a huge n cannot wrap around.
        if (!ok || b.size() - at < n) ok = false;
        return ok;
    }
    std::uint8_t u8() { return need(1) ? b[at++] : 0; }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        const auto v = static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
        at += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
        at += 4;
        return v;
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        // At most ten bytes, at shifts 0 to 63; if the tenth still announces another, the number
        // is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t c = u8();
            if (!ok) return 0;
            v |= static_cast<std::uint64_t>(c & 0x7F) << shift;
            if (!(c & 0x80)) return v;
        }
        ok = false;
        return 0;
    }
    long long zigzag() {
        const std::uint64_t u = varint();
        // The second term is 0 for an even u and all ones for an odd one: 1 gives 0 ^ -1 = -1, and
        // 2 gives 1.
        return static_cast<long long>((u >> 1) ^ (~(u & 1) + 1));
    }
    float f32() {
        const std::uint32_t u = u32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
};

bool parseDouble(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    // The whole string has to be used up, so trailing text is refused, as are infinities and NaN.
    return end == s.c_str() + s.size() && std::isfinite(out);
}
bool parseWhole(const std::string& s, long long& out, long long lo, long long hi) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not reset it on success, so an old error has
    // to be cleared first.
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return errno == 0 && end == s.c_str() + s.size() && out >= lo && out <= hi;
}

// Reads the header lines; an unknown key is a newer writer's and is left alone.
bool parseHeader(const std::string& text, Header& h, std::string& why) {
    std::istringstream in(text);
    std::string line;
    bool sawGame = false, sawScreen = false;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        // The comma expression stores the reason and then yields false as the result.
        if (eq == std::string::npos) return why = "header line without '=': " + line.substr(0, 40), false;
        // Splits at the first '=', so a value may contain further ones.
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        long long n = 0;
        double d = 0;
        auto bad = [&] { return why = "bad header value " + key + "=" + value.substr(0, 40), false; };
        if (key == "game") {
            h.gameVersion = value;
            sawGame = true;
        } else if (key == "seed") {
            if (!parseWhole(value, n, 0, 0xFFFFFFFFLL)) return bad();
            h.seed = static_cast<std::uint32_t>(n);
        } else if (key == "screen") {
            // Both sizes are needed and must be 1 to 16384, the same upper limit decode() sets for
            // a later screen change.
            const auto x = value.find('x');
            long long w = 0, hh = 0;
            if (x == std::string::npos || !parseWhole(value.substr(0, x), w, 1, 16384) ||
                !parseWhole(value.substr(x + 1), hh, 1, 16384))
                return bad();
            h.screen.width = static_cast<int>(w);
            h.screen.height = static_cast<int>(hh);
            sawScreen = true;
        } else if (key == "safearea") {
            std::istringstream v(value);
            std::string a[4];
            double r[4];
            for (int i = 0; i < 4; ++i)
                if (!(v >> a[i]) || !parseDouble(a[i], r[i])) return bad();
            // Assigned after all four numbers have parsed, so a bad one leaves the area as it was.
            h.screen.safeArea = {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
                                 static_cast<float>(r[3])};
        } else if (key == "orientation") {
            if (!parseWhole(value, n, 0, 3)) return bad();
            h.screen.orientation = static_cast<ScreenOrientation>(n);
        } else if (key == "dpi") {
            if (!parseDouble(value, d)) return bad();
            h.screen.dpi = static_cast<float>(d);
        } else if (key == "platform") {
            h.platform = value;
        } else if (key == "backend") {
            h.backend = value;
        } else if (key == "ads") {
            if (value != "test" && value != "none") return bad();
            h.testAds = value == "test";
        } else if (key == "step") {
            // Ten seconds is also the longest step decode() accepts.
            if (!parseDouble(value, d) || d < 0 || d > 10) return bad();
            h.step = d;
        } else if (key == "from") {
            if (!parseWhole(value, n, 0, 1LL << 62)) return bad();
            h.from = static_cast<unsigned long long>(n);
        } else if (key == "score") {
            if (!parseWhole(value, n, -1, 1LL << 62)) return bad();
            h.score = n;
        }
    }
    // The other keys are optional and leave the Header's initial values in place.
    if (!sawGame || !sawScreen) return why = "the header lacks the game version or the screen", false;
    return true;
}

}  // namespace

// ---- Writer --------------------------------------------------------------------------------

Writer::Writer(Header header) : header_(std::move(header)) {
    // The first frame is compared with the header's step and screen and an otherwise default
    // frame. Reader::reset sets up the same starting point; if the two differed, every difference
    // stored after it would be applied to the wrong value.
    prev_.step = header_.step;
    prev_.screen = header_.screen;
    prevMicros_ = toMicros(header_.step);
}

// Closes the pending run of unchanged frames. It has to go out before the next record, or the
// frames would come back in the wrong order.
void Writer::flushRun() {
    if (run_ == 0) return;
    putU8(body_, 0);
    putVarint(body_, run_);
    run_ = 0;
}

// Appends one frame and returns the step as stored, which can differ from the one passed in. The
// caller should advance by the returned value so that the recorded run and its replay take equal
// steps.
double Writer::add(const Frame& in) {
    Frame f = in;
    // A step equal to the last stored one passes untouched, which lets the header's exact step
    // repeat without being rounded.
    if (f.step != prev_.step) {
        const double want = f.step + carry_;
        // A tenth of a millisecond: finer than any display's pacing, and a frame rate's steps
        // then repeat in a few patterns that pack well. What rounding leaves over is carried.
        const long long us = std::max(0LL, std::llround(want * 1e4) * 100);
        f.step = fromMicros(us);
        // Steps of 0.01667 s are stored as 0.0167 with -0.00003 carried, then 0.01664 rounds to
        // 0.0166 with 0.00004 carried, so the total does not drift.
        carry_ = want - f.step;
    }
    const long long us = toMicros(f.step);
    std::uint8_t bits = 0;
    // Compared after rounding, so a raw step that rounds to the previous one needs no step field.
    if (f.step != prev_.step) bits |= kStep;
    if (!sameV(f.input.mousePosition, prev_.input.mousePosition)) bits |= kPointer;
    if (buttonBits(f.input) != buttonBits(prev_.input)) bits |= kButtons;
    int keysChanged = 0;
    for (int k = 0; k < kKeys; ++k) keysChanged += keyBits(f.input, k) != keyBits(prev_.input, k);
    if (keysChanged) bits |= kKeysBit;
    if (!sameTouches(f.input.touches, prev_.input.touches)) bits |= kTouches;
    if (!sameScreen(f.screen, prev_.screen)) bits |= kScreen;
    // Events are compared against none, since decode() clears them before each frame. One lost
    // focus thus costs a flags byte in its own frame, and the next quiet frame needs no record to
    // take it back.
    if (flagBits(f) != (flagBits(prev_) & 0x03) || f.events.any()) bits |= kFlags;
    ++frames_;
    if (bits == 0) {
        // Nothing differs from prev_, so the frame costs just a count and prev_ can stay as it is.
        ++run_;
        return f.step;
    }
    flushRun();
    putU8(body_, bits);
    if (bits & kStep) {
        // Stored as a difference in whole microseconds, so going from 16700 to 16600 writes -100
        // and rounding errors cannot build up in the reader.
        putZigzag(body_, us - prevMicros_);
        prevMicros_ = us;
    }
    if (bits & kPointer) {
        putF32(body_, f.input.mousePosition.x);
        putF32(body_, f.input.mousePosition.y);
    }
    if (bits & kButtons) putU16(body_, buttonBits(f.input));
    if (bits & kKeysBit) {
        // The count comes first because the list has no end mark; decode() refuses a count of 0.
        putVarint(body_, static_cast<std::uint64_t>(keysChanged));
        for (int k = 0; k < kKeys; ++k)
            if (keyBits(f.input, k) != keyBits(prev_.input, k)) {
                // The key's index takes one byte, so KeyCode::Count must not exceed 256.
                putU8(body_, static_cast<std::uint8_t>(k));
                putU8(body_, keyBits(f.input, k));
            }
    }
    if (bits & kTouches) {
        // The full list is written, not the difference, so an empty list is how lifted fingers
        // disappear.
        putVarint(body_, f.input.touches.size());
        for (const Touch& t : f.input.touches) {
            putZigzag(body_, t.fingerId);
            putF32(body_, t.position.x);
            putF32(body_, t.position.y);
            putF32(body_, t.deltaPosition.x);
            putF32(body_, t.deltaPosition.y);
            putF32(body_, t.deltaTime);
            putZigzag(body_, t.tapCount);
            putU8(body_, static_cast<std::uint8_t>(t.phase));
        }
    }
    if (bits & kScreen) {
        putVarint(body_, static_cast<std::uint64_t>(std::max(0, f.screen.width)));
        putVarint(body_, static_cast<std::uint64_t>(std::max(0, f.screen.height)));
        putF32(body_, f.screen.safeArea.x);
        putF32(body_, f.screen.safeArea.y);
        putF32(body_, f.screen.safeArea.width);
        putF32(body_, f.screen.safeArea.height);
        putU8(body_, static_cast<std::uint8_t>(f.screen.orientation));
        putF32(body_, f.screen.dpi);
    }
    if (bits & kFlags) putU8(body_, flagBits(f));
    prev_ = f;
    // Events last one frame and aliases are not recorded, so neither may take part in the next
    // comparison.
    prev_.events = {};
    prev_.input.aliases.clear();
    return f.step;
}

// Builds the complete file without changing the writer, so a recording can be saved and then go
// on.
std::vector<std::uint8_t> Writer::bytes() const {
    std::vector<std::uint8_t> body = body_;
    // The open run is closed in the copy; in body_ it may still grow.
    if (run_) {
        putU8(body, 0);
        putVarint(body, run_);
    }
    std::vector<std::uint8_t> o(kMagic, kMagic + 8);
    putU32(o, 0);  // the length, filled in below
    putU16(o, kFormatVersion);
    putBytes(o, headerText(header_));
    putBytes(o, header_.settings);
    putU32(o, static_cast<std::uint32_t>(frames_));
    // Key presses and pointer moves repeat their patterns: deflate takes most of them.
    uLongf packed = compressBound(static_cast<uLong>(body.size()));
    std::vector<std::uint8_t> z(packed);
    if (compress2(z.data(), &packed, body.data(), static_cast<uLong>(body.size()), Z_BEST_COMPRESSION) != Z_OK)
        packed = 0;  // cannot happen with a buffer of compressBound's size
    z.resize(packed);
    // The unpacked size is stored too, as uncompress needs a buffer of known size.
    putU32(o, static_cast<std::uint32_t>(body.size()));
    putU32(o, static_cast<std::uint32_t>(z.size()));
    o.insert(o.end(), z.begin(), z.end());
    // The 4 counts the checksum not yet appended. The length is filled in before the checksum is
    // taken, so it is covered by it.
    const auto total = static_cast<std::uint32_t>(o.size() + 4);
    for (int i = 0; i < 4; ++i) o[8 + i] = static_cast<std::uint8_t>(total >> (8 * i));
    putU32(o, static_cast<std::uint32_t>(crc32(0L, o.data(), static_cast<uInt>(o.size()))));
    return o;
}

// Writes through error on failure and leaves it alone on success, so the pointer must be valid.
bool Writer::save(const std::filesystem::path& path, std::string* error) const {
    const auto data = bytes();
    std::string why;
    if (replaceFile(path, data, why)) return true;
    *error = why;
    return false;
}

// ---- Reader --------------------------------------------------------------------------------

std::optional<Reader> Reader::open(const std::filesystem::path& path, std::string* error) {
    // Non-blocking, so that a pipe or a device is refused here instead of waiting for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return *error = path.string() + ": cannot be opened (" + std::strerror(errno) + ")", std::nullopt;
    // Closes the descriptor on every way out of the function, the early returns included.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return *error = path.string() + ": cannot be read (" + std::strerror(errno) + ")", std::nullopt;
    if (!S_ISREG(st.st_mode)) return *error = path.string() + ": not a replay file (not a regular file)", std::nullopt;
    // The file's length is a 32-bit field: anything longer is not a replay (and is not read).
    const auto size = static_cast<std::uint64_t>(st.st_size);
    if (size > 0xFFFFFFFFull)
        return *error = path.string() + ": not a replay file (" + std::to_string(size) + " bytes)", std::nullopt;
    std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
    std::size_t done = 0;
    for (;;) {
        // Keeps room for at least one byte, because a read into a full buffer would return 0 and
        // look like the end of the file. A file of the expected size fills the buffer, gets 4096
        // more bytes, and then reads 0.
        if (done == data.size()) data.resize(data.size() + 4096);  // the file may have grown
        const auto n = ::read(fd, data.data() + done, data.size() - done);
        // A signal interrupted the call before anything was read; nothing is lost by asking again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return *error = path.string() + ": cannot be read (" + std::strerror(errno) + ")", std::nullopt;
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
        if (done > 0xFFFFFFFFull) return *error = path.string() + ": not a replay file (too long)", std::nullopt;
    }
    // Drops the spare room, and the missing part if the file shrank since fstat.
    data.resize(done);
    return parse(data, path.string(), error);
}

std::optional<Reader> Reader::parse(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = name + ": " + why;
        return std::nullopt;
    };
    // A short input that matches the start of the mark is reported as cut off, anything else as a
    // foreign file; an empty one counts as foreign.
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kMagic, 8) != 0) {
        if (!bytes.empty() && bytes.size() < 8 && std::memcmp(bytes.data(), kMagic, bytes.size()) == 0)
            return fail("truncated: " + std::to_string(bytes.size()) + " bytes, not even the file's mark");
        return fail("not a replay file");
    }
    Cursor c{bytes, 8};
    const std::uint32_t length = c.u32();
    const std::uint16_t version = c.u16();
    if (!c.ok) return fail("truncated: " + std::to_string(bytes.size()) + " bytes, the file's header is cut off");
    if (bytes.size() < length)
        return fail("truncated: " + std::to_string(bytes.size()) + " of " + std::to_string(length) + " bytes");
    // The smallest length let through is 18: the fixed part of 14 bytes and a checksum of 4.
    if (bytes.size() > length || length < kFixedPart + 4)
        return fail("corrupt: " + std::to_string(bytes.size()) + " bytes where the file says " +
                    std::to_string(length));
    // Checked before the version is judged, so a damaged version field is reported as corruption
    // and not as a newer format.
    const std::uint32_t stored = Cursor{bytes, length - 4}.u32();
    if (stored != static_cast<std::uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(length - 4))))
        return fail("corrupt: the checksum does not match");
    if (version > kFormatVersion)
        return fail("made by a newer version (format " + std::to_string(version) + "; this build reads format " +
                    std::to_string(kFormatVersion) + ")");
    if (version == 0) return fail("corrupt: format version 0");

    Reader r;
    // Starts at byte 14 and ends before the checksum, so no field can be read out of the
    // checksum's bytes.
    Cursor body{bytes.first(length - 4), kFixedPart};
    auto blob = [&](std::string& out) {
        const std::uint32_t n = body.u32();
        // Also fails when the length itself could not be read, as the cursor remembers that.
        if (!body.need(n)) return false;
        out.assign(reinterpret_cast<const char*>(bytes.data() + body.at), n);
        body.at += n;
        return true;
    };
    std::string text, why;
    if (!blob(text)) return fail("corrupt: the header runs past the end");
    if (!parseHeader(text, r.header_, why)) return fail("corrupt: " + why);
    if (!blob(r.header_.settings)) return fail("corrupt: the stored settings run past the end");
    r.count_ = body.u32();
    const std::uint32_t frameBytes = body.u32(), packedBytes = body.u32();
    if (!body.ok || !body.need(packedBytes)) return fail("corrupt: the frames run past the end");
    // The packed frames must end exactly where the checksum begins.
    if (body.at + packedBytes != body.b.size()) return fail("corrupt: bytes after the frames");
    // Deflate packs at most about 1032 to 1; a larger claim is not a file this build wrote.
    if (frameBytes > kMaxFrameBytes || frameBytes > 1040ull * packedBytes + 64)
        return fail("corrupt: the frames claim " + std::to_string(frameBytes) + " bytes");
    // Reserved after both limits have passed: 100 packed bytes, for instance, may claim no more
    // than 104,064.
    r.body_.resize(frameBytes);
    uLongf unpacked = frameBytes;
    if (uncompress(r.body_.data(), &unpacked, bytes.data() + body.at, packedBytes) != Z_OK || unpacked != frameBytes)
        return fail("corrupt: the frames do not unpack");

    // Every frame once, from a copy, so that a bad record refuses the whole file.
    r.reset();
    // The copy takes the trial run, which leaves r at the first frame for the caller.
    Reader check = r;
    for (unsigned long long i = 0; i < r.count_; ++i)
        if (!check.decode(&why)) return fail("corrupt: frame " + std::to_string(i + 1) + ": " + why);
    // The records must be used up exactly, with no byte and no part of a run left over.
    if (check.at_ != check.body_.size() || check.runLeft_ != 0)
        return fail("corrupt: more frames stored than the file says (" + std::to_string(r.count_) + ")");
    return r;
}

// Goes back to before the first frame, with the same starting values as the Writer's constructor.
// Needs header_ to be filled in already.
void Reader::reset() {
    at_ = 0;
    index_ = 0;
    runLeft_ = 0;
    cur_ = Frame{};
    cur_.step = header_.step;
    cur_.screen = header_.screen;
    micros_ = toMicros(header_.step);
}

// Moves cur_ on by one frame. Fields without a record bit keep their values, so frames can only be
// decoded in order from reset(). On failure cur_ may be half changed while at_ stays put.
bool Reader::decode(std::string* error) {
    cur_.events = {};
    ++index_;
    // Inside a run the frame repeats the previous one without its events, and no bytes are read.
    if (runLeft_ > 0) {
        --runLeft_;
        return true;
    }
    Cursor c{body_, at_};
    const std::size_t start = at_;
    auto fail = [&](const char* why) {
        *error = std::string(why) + " at byte " + std::to_string(start) + " of the frames";
        return false;
    };
    const std::uint8_t bits = c.u8();
    if (!c.ok) return fail("the frames end early");
    // Records carry no length of their own, so an unknown group could not be skipped.
    if (bits & ~kKnown) return fail("unknown record");
    if (bits == 0) {
        const std::uint64_t n = c.varint();
        if (!c.ok || n == 0) return fail("bad run length");
        // This call delivers the run's first frame: a run of 5 leaves 4 for later calls.
        runLeft_ = n - 1;
        at_ = c.at;
        return true;
    }
    if (bits & kStep) {
        micros_ += c.zigzag();
        if (micros_ < 0 || micros_ > 10'000'000) return fail("bad step");
        cur_.step = fromMicros(micros_);
    }
    if (bits & kPointer) {
        cur_.input.mousePosition.x = c.f32();
        cur_.input.mousePosition.y = c.f32();
    }
    if (bits & kButtons) {
        const std::uint16_t b = c.u16();
        for (int i = 0; i < 3; ++i) {
            cur_.input.mouseDown[i] = b >> (3 * i) & 1;
            cur_.input.mouseHeld[i] = b >> (3 * i + 1) & 1;
            cur_.input.mouseUp[i] = b >> (3 * i + 2) & 1;
        }
    }
    if (bits & kKeysBit) {
        const std::uint64_t n = c.varint();
        // The limit keeps a damaged count from driving a long loop.
        if (!c.ok || n == 0 || n > kKeys) return fail("bad key count");
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint8_t k = c.u8(), v = c.u8();
            // Leaves the loop with ok already false; the check at the end turns that into an
            // error.
            if (!c.ok) break;
            if (k >= kKeys || v > 7) return fail("bad key");
            cur_.input.keyDown[k] = v & 1;
            cur_.input.keyHeld[k] = v >> 1 & 1;
            cur_.input.keyUp[k] = v >> 2 & 1;
        }
    }
    if (bits & kTouches) {
        const std::uint64_t n = c.varint();
        if (!c.ok || n > 64) return fail("bad touch count");
        // Replaces the old list, so touches missing from the record are gone. Reads past the end
        // give zeros here and are caught after the last group.
        cur_.input.touches.assign(static_cast<std::size_t>(n), Touch{});
        for (Touch& t : cur_.input.touches) {
            t.fingerId = static_cast<int>(c.zigzag());
            t.position.x = c.f32();
            t.position.y = c.f32();
            t.deltaPosition.x = c.f32();
            t.deltaPosition.y = c.f32();
            t.deltaTime = c.f32();
            t.tapCount = static_cast<int>(c.zigzag());
            const std::uint8_t phase = c.u8();
            if (phase > static_cast<std::uint8_t>(TouchPhase::Canceled)) return fail("bad touch phase");
            t.phase = static_cast<TouchPhase>(phase);
        }
    }
    if (bits & kScreen) {
        const std::uint64_t w = c.varint(), h = c.varint();
        if (w > 16384 || h > 16384) return fail("bad screen size");
        cur_.screen.width = static_cast<int>(w);
        cur_.screen.height = static_cast<int>(h);
        cur_.screen.safeArea.x = c.f32();
        cur_.screen.safeArea.y = c.f32();
        cur_.screen.safeArea.width = c.f32();
        cur_.screen.safeArea.height = c.f32();
        const std::uint8_t o = c.u8();
        if (o > 3) return fail("bad orientation");
        cur_.screen.orientation = static_cast<ScreenOrientation>(o);
        cur_.screen.dpi = c.f32();
    }
    if (bits & kFlags) {
        const std::uint8_t f = c.u8();
        // Five flags are defined, so 0x1F is the largest valid value.
        if (f > 0x1F) return fail("bad flags");
        cur_.input.touchSupported = f & 1;
        cur_.input.mousePresent = f >> 1 & 1;
        cur_.events.focusLost = f >> 2 & 1;
        cur_.events.interstitialClosed = f >> 3 & 1;
        cur_.events.rewardedClosed = f >> 4 & 1;
    }
    if (!c.ok) return fail("the frames end early");
    // The position moves on only after the whole record has been read.
    at_ = c.at;
    return true;
}

std::optional<Frame> Reader::next() {
    if (index_ >= count_) return std::nullopt;
    std::string ignored;
    if (!decode(&ignored)) return std::nullopt;  // cannot happen: open() decoded every frame
    // Hands out a copy, so a caller may move parts out of it, as ReplayBackend does with the
    // input, without disturbing the state the next record builds on.
    return cur_;
}

}  // namespace engine::replay
