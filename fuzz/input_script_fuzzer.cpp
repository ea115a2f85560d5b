// The input script's reader on arbitrary text: an error names the script and a line, and the
// actions it reads are in frame order.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "platform/sdl/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const sdl::ScriptParse r = sdl::parseInputScript(in, "fuzz.txt");
    if (!r.error.empty()) {
        if (r.error.rfind("fuzz.txt:", 0) != 0) __builtin_trap();
        return 0;
    }
    for (std::size_t i = 1; i < r.actions.size(); ++i)
        if (r.actions[i].frame < r.actions[i - 1].frame) __builtin_trap();
    return 0;
}
