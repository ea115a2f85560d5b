#pragma once
// Finds the game's fonts through fontconfig, as other desktop programs do, so that the game
// reads whatever the system has installed and configured instead of a fixed folder.
#include <optional>
#include <string>

namespace engine {

struct FontFiles {
    std::string regular;
    std::string bold;  // empty when the family has no bold face: the regular one is emboldened
};

// The files of `family` ("DejaVu Sans"), or of the scalable font fontconfig substitutes for it;
// nullopt and a one-line reason when it knows of no scalable font at all.
std::optional<FontFiles> findFonts(const std::string& family, std::string* why);

}  // namespace engine
