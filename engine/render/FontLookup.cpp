/*
 * Asks fontconfig for the regular and the bold font file of a family. findFonts loads a
 * configuration and runs match once per weight against it. A missing regular face ends the search
 * with a reason in *why, while a missing bold one only leaves that field empty.
 */
#include "engine/render/FontLookup.h"

#include <fontconfig/fontconfig.h>

#include <filesystem>
#include <memory>

namespace engine {

namespace {

struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

// The best scalable match for `family` at `weight`: its file, or empty.
std::string match(FcConfig* config, const std::string& family, int weight, int* matchedWeight) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return {};
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, weight);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must precede FcFontMatch: the first applies the configured aliases and
    // fallback families, the second fills in properties still unset.
    FcConfigSubstitute(config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr found(FcFontMatch(config, pattern.get(), &result));
    if (!found || result != FcResultMatch) return {};
    FcBool scalable = FcFalse;
    FcChar8* file = nullptr;
    if (FcPatternGetBool(found.get(), FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable) return {};
    if (FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch || !file) return {};
    // A face that states no weight counts as 0, which fails the demibold test in findFonts.
    if (FcPatternGetInteger(found.get(), FC_WEIGHT, 0, matchedWeight) != FcResultMatch) *matchedWeight = 0;
    // The string belongs to the found pattern, so it is copied before that pattern is destroyed.
    std::string path(reinterpret_cast<const char*>(file));
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

}  // namespace

std::optional<FontFiles> findFonts(const std::string& family, std::string* why) {
    // A configuration of our own, freed when done: nothing of fontconfig stays behind.
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) {
        *why = "no font for the game's text: fontconfig could not load its configuration";
        return std::nullopt;
    }
    FontFiles files;
    int weight = 0;
    files.regular = match(config.get(), family, FC_WEIGHT_REGULAR, &weight);
    if (files.regular.empty()) {
        *why = "no font for the game's text: fontconfig finds no \"" + family + "\" nor any other scalable font";
        return std::nullopt;
    }
    // A family without a bold face matches its regular one again: that is drawn emboldened.
    std::string bold = match(config.get(), family, FC_WEIGHT_BOLD, &weight);
    // Fontconfig returns its nearest face, not necessarily a bold one, so the weight is checked
    // too: on its scale regular is 80 and demibold 180, and a medium face at 100 is turned down.
    if (!bold.empty() && bold != files.regular && weight >= FC_WEIGHT_DEMIBOLD) files.bold = bold;
    return files;
}

}  // namespace engine
