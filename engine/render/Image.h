#pragma once
// A picture in memory (8-bit RGBA, straight alpha) and its PNG form.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // row-major, top row first, 4 bytes per pixel, straight alpha

    Image() = default;
    // A w x h image filled with one colour; a negative size counts as 0.
    Image(int w, int h, Color fill = Color::clear());

    bool empty() const { return width <= 0 || height <= 0; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }

    // Pixels outside the image read as clear; writes outside it are ignored.
    Color pixel(int x, int y) const;
    void setPixel(int x, int y, Color c);
    // Source-over: draws c (straight alpha, clamped to 0..1) over the pixel.
    void blend(int x, int y, Color c);
};

// The PNG file bytes of an image (8-bit RGB when every pixel is opaque, else 8-bit RGBA); empty
// for an empty or malformed image.
std::vector<std::uint8_t> encodePng(const Image& image);

// Decodes PNG bytes of any colour type, depth and interlacing to 8-bit RGBA. A damaged file, or a
// header larger than 16384 a side, 2^25 pixels in all, or than the file's bytes can hold, is
// refused with a message before the pixels are allocated.
std::optional<Image> decodePng(const std::uint8_t* data, std::size_t size, std::string* error);

// Writes the image as a PNG file, atomically: a temporary file created exclusively in the same
// directory, flushed to disk, then renamed over the target. Only a new name or a regular file is
// written: a link, device or directory there is refused. On failure returns false, sets *error
// (when given) to a one-line message naming the file, and leaves no temporary file behind.
// Never throws.
bool writePng(const Image& image, const std::filesystem::path& path, std::string* error);

// Reads a PNG file written by writePng or another encoder (see decodePng for what is accepted).
std::optional<Image> readPng(const std::filesystem::path& path, std::string* error);

}  // namespace engine
