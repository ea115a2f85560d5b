// The replay reader on arbitrary bytes: refused with a one-line reason naming the input, or
// read whole, in which case every frame it promised can be taken.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/replay/ReplayFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto reader = engine::replay::Reader::parse(std::span<const std::uint8_t>(data, size), "fuzz", &error);
    if (!reader) {
        if (error.rfind("fuzz: ", 0) != 0 || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    unsigned long long frames = 0;
    while (reader->next()) ++frames;
    if (frames != reader->frameCount()) __builtin_trap();
    return 0;
}
