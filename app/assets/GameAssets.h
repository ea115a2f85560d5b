#pragma once
// Makes the game's pictures and sounds at start-up and files them under the names scenes use:
// sprites "block_0".."block_25", "cell", "background", "match_effect", "panel", "icon_<name>",
// "intro_0".."intro_3" (their pictures made only while the how-to-play wants them: the
// PagePictures "intro_pages");
// sound clips by effect id ("ACIERTO", "FINAL", ...) and music id ("GAME", "MENU").
#include "engine/scene/Assets.h"

namespace app {

struct AssetOptions {
    // Whether the how-to-play's pages are made in the background before they are in sight.
    bool makePagesAhead = true;
};

void registerGameAssets(engine::Assets& assets, AssetOptions options = {});

}  // namespace app
