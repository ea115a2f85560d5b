// The page's fonts: the browser has no fontconfig and no system fonts a page may read, so the
// build packs DejaVu Sans with the page (under /fonts, cmake/Web.cmake) and the window and the
// pictures' text take it from there.
#include <filesystem>
#include <system_error>

#include "engine/render/FontLookup.h"

namespace engine {

namespace {
constexpr const char* kRegular = "/fonts/DejaVuSans.ttf";
constexpr const char* kBold = "/fonts/DejaVuSans-Bold.ttf";

bool present(const char* path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}
}  // namespace

std::optional<FontFiles> findFonts(const std::string& family, std::string* why) {
    if (!present(kRegular)) {
        if (why) *why = "the page has no font for \"" + family + "\" (" + kRegular + " is not packed)";
        return std::nullopt;
    }
    return FontFiles{kRegular, present(kBold) ? kBold : ""};
}

}  // namespace engine
