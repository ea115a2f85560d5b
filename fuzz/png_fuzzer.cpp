// The PNG reader on arbitrary bytes: refused or read, never a crash or a huge allocation; what
// it reads writes back and reads again to the same pixels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/Image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto image = engine::decodePng(data, size, &error);
    if (!image) {
        if (error.empty()) __builtin_trap();  // every refusal says why
        return 0;
    }
    if (image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) __builtin_trap();
    const auto bytes = engine::encodePng(*image);
    const auto again = engine::decodePng(bytes.data(), bytes.size(), &error);
    if (!again || again->width != image->width || again->height != image->height || again->rgba != image->rgba)
        __builtin_trap();
    return 0;
}
