// The settings file's reader on arbitrary text: refused with a reason or read, and what it reads
// writes back to a text that reads the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/store/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto problem = engine::checkSettingsText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (problem && problem->rfind("written back", 0) == 0) __builtin_trap();
    return 0;
}
