// Writes the program's icon as PNG files for the desktop's icon theme, at build time:
//   runestack-make-icons DIR SIZE...   ->   DIR/SIZExSIZE/apps/runestack.png
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/assets/ArtGen.h"
#include "engine/render/Image.h"

// Returns 2 for bad arguments and 1 when an icon cannot be written. Sizes are handled in order, so
// icons made before a bad one stay on disk.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: runestack-make-icons DIR SIZE...\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        int size = 0;
        auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), size);
        // The number must fill the whole argument: "48px" parses as 48 but stops at the p, so it
        // is refused.
        if (ec != std::errc() || end != arg.data() + arg.size() || size < 16 || size > 1024) {
            std::fprintf(stderr, "runestack-make-icons: '%s' is not a size from 16 to 1024\n", arg.c_str());
            return 2;
        }
        const std::filesystem::path out = dir / (arg + "x" + arg) / "apps" / "runestack.png";
        std::error_code fsError;
        // The error_code overload keeps this from throwing; a directory that could not be made
        // shows up as a failed write below.
        std::filesystem::create_directories(out.parent_path(), fsError);
        std::string error;
        if (!engine::writePng(runestack::assets::appIcon(size), out, &error)) {
            std::fprintf(stderr, "runestack-make-icons: %s: %s\n", out.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
