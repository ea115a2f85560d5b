#include "app/assets/GameAssets.h"

#include <string>

#include "app/assets/ArtGen.h"
#include "app/assets/SoundGen.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"

namespace app {

namespace {
// Sprites are sized in scene units: a cell picture spans one board cell (1.47).
void addSprite(engine::Assets& lib, const std::string& name, engine::Image image, float unitsWide) {
    auto img = std::make_shared<const engine::Image>(std::move(image));
    auto s = std::make_shared<engine::Sprite>();
    s->name = name;
    s->image = img;
    s->rect = {0, 0, static_cast<float>(img->width), static_cast<float>(img->height)};
    s->pixelsPerUnit = static_cast<float>(img->width) / unitsWide;
    lib.add<engine::Sprite>(name, std::move(s));
}
}  // namespace

void registerGameAssets(engine::Assets& lib) {
    constexpr float kCell = 1.47f;
    // A resting block is the falling one scaled by 1.172, so a block picture of 1.25 units
    // fills a cell of 1.47 once it has fallen; the preview is shown at 0.8 of it.
    constexpr float kBlock = 1.25f;
    const auto blocks = runestack::assets::blockPictures(128);
    for (std::size_t v = 0; v < blocks.size(); ++v) addSprite(lib, "block_" + std::to_string(v), blocks[v], kBlock);
    addSprite(lib, "cell", runestack::assets::boardCell(128), kCell);
    addSprite(lib, "background", runestack::assets::background(270, 480), 13.0f);
    addSprite(lib, "match_effect", runestack::assets::matchEffect(128), kCell * 1.6f);
    addSprite(lib, "panel", runestack::assets::roundedPanel(256, 256, engine::Color::white()), 2.56f);
    for (auto kind : runestack::assets::kAllIconKinds)
        addSprite(lib, "icon_" + std::string(runestack::assets::iconName(kind)), runestack::assets::icon(kind, 96), 0.96f);

    for (std::string_view id : runestack::assets::kEffectIds)
        lib.add<engine::AudioClip>(std::string(id), std::make_shared<engine::AudioClip>(runestack::assets::effect(id)));
    for (std::string_view id : runestack::assets::kMusicIds)
        lib.add<engine::AudioClip>(std::string(id), std::make_shared<engine::AudioClip>(runestack::assets::music(id)));
}

}  // namespace app
