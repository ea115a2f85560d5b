#pragma once
// Replay files: everything that reached the engine from the platform in a session (the step of
// every frame, the input state the backend filled, the screen, and the few platform happenings
// that are not input), so that the same build plays the session again decision for decision.
//
// Layout (all integers little endian):
//
//   offset 0   8 bytes  magic "RSREPLAY"
//          8   u32      length of the whole file in bytes
//         12   u16      format version (kFormatVersion)
//         14   u32      header length H, then H bytes of header text: "key=value" lines
//              u32      length S of the stored settings at the start, then S bytes (the
//                       settings file as it was; empty when there was none)
//              u32      number of frames N
//              u32      length B of the frame stream
//              u32      length C of the packed frame stream, then C bytes: the stream,
//                       deflated (zlib format)
//        end-4 u32      CRC-32 (zlib) of every byte before it
//
// The first 14 bytes and the trailing checksum keep their places in every format version, so
// any version can be told truncated, corrupt or newer before it is read further.
//
// Frame stream: each record starts with a byte of change bits against the frame before it
// (the first frame compares with an empty input state and the header's screen):
//   0x00             a run: a varint count of further frames equal to the one before
//   0x01 step        zigzag varint, change of the step in microseconds
//   0x02 pointer     two f32: the mouse position
//   0x04 buttons     u16: down, held and up of the three mouse buttons (3 bits each)
//   0x08 keys        varint n, then n times (u8 key, u8 down|held<<1|up<<2)
//   0x10 touches     varint n, then n touches: varint finger, f32 x, y, dx, dy, dt,
//                    varint taps, u8 phase
//   0x20 screen      varint width, height; f32 safe area x, y, w, h; u8 orientation; f32 dpi
//   0x40 flags       u8: touch supported, mouse present (held), focus lost, interstitial
//                    closed, rewarded closed (this frame only)
// A frame without changes but with a one-frame event writes the flags byte. Steps are whole
// microseconds (the writer rounds a real-time step to 100 µs, carrying the rest), except that a step equal to the one
// before stays as it was: the header's "step" (exact, in hexadecimal float notation) is the step before the first
// frame, so a fixed-step session is stored exactly.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace engine::replay {

constexpr std::uint16_t kFormatVersion = 1;

// Platform happenings of a frame that are not input state; the app acts on them.
struct FrameEvents {
    bool focusLost = false;           // the window lost focus or was minimised
    bool interstitialClosed = false;  // the player closed the full-screen test ad
    bool rewardedClosed = false;      // ... the rewarded one (watched to the end)
    bool any() const { return focusLost || interstitialClosed || rewardedClosed; }
    bool operator==(const FrameEvents&) const = default;
};

struct Frame {
    double step = 0;
    InputState input;  // aliases are the game's, not recorded
    ScreenState screen;
    FrameEvents events;
};

struct Header {
    std::string gameVersion;
    std::uint32_t seed = 0;
    ScreenState screen;           // before the first frame
    std::string platform;         // the flavour the build acts as ("Android")
    std::string backend;          // "window" or "headless"
    bool testAds = false;         // the desktop test ad network ran
    double step = 1.0 / 60.0;     // the step before the first frame
    unsigned long long from = 0;  // the frame where the kept game began (0: from the start)
    long long score = -1;         // the kept game's final score (-1: not a kept game)
    std::string settings;         // the stored settings file at the start
};

// Builds a file while the session runs; the frames are encoded as they come.
class Writer {
public:
    explicit Writer(Header header);
    // Appends a frame; returns the step as stored (whole microseconds unless it equals the
    // step before), which is the step the engine must be given.
    double add(const Frame& f);
    unsigned long long frames() const { return frames_; }
    Header& header() { return header_; }
    // The whole file for the frames so far.
    std::vector<std::uint8_t> bytes() const;
    // Writes it atomically (an exclusive temporary file beside it, synced, renamed over it); the
    // old file stays as it was on failure. False and a one-line reason on failure.
    bool save(const std::filesystem::path& path, std::string* error) const;

private:
    void flushRun();
    Header header_;
    std::vector<std::uint8_t> body_;
    Frame prev_;
    long long prevMicros_ = 0;
    double carry_ = 0;  // what rounding to microseconds left over, added to the next step
    unsigned long long frames_ = 0;
    unsigned long long run_ = 0;
};

// A file read and checked whole; frames are decoded one at a time on playback.
class Reader {
public:
    // Reads and checks the file: header, checksum, and every frame decoded once, so a file
    // that is refused is refused before anything plays. On failure: nullopt and one line
    // "FILE: what is wrong".
    static std::optional<Reader> open(const std::filesystem::path& path, std::string* error);
    // The same from bytes; `name` is what the message calls them. The fuzz entry point.
    static std::optional<Reader> parse(std::span<const std::uint8_t> bytes, const std::string& name,
                                       std::string* error);

    const Header& header() const { return header_; }
    unsigned long long frameCount() const { return count_; }
    // The next frame, or nullopt at the end.
    std::optional<Frame> next();
    unsigned long long position() const { return index_; }

private:
    Reader() = default;
    void reset();  // back to before the first frame
    // Decodes the next record into cur_; an error names the byte.
    bool decode(std::string* error);
    Header header_;
    std::vector<std::uint8_t> body_;
    std::size_t at_ = 0;
    unsigned long long count_ = 0, index_ = 0, runLeft_ = 0;
    Frame cur_;
    long long micros_ = 0;
};

}  // namespace engine::replay
