#pragma once
// Tests of the menu and the game begin where a player who has seen the how-to-play would: the
// stored flag is written into the data directory before the game starts there.
#include <filesystem>

#include "engine/store/Settings.h"

namespace testutil {

inline void presetIntroSeen(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    engine::Settings s(dataDir / "settings.txt");
    s.setInt("IntroVista", 1);
    s.save();
}

}  // namespace testutil
