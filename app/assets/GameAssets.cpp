#include "app/assets/GameAssets.h"

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "app/assets/ArtGen.h"
#include "app/assets/SoundGen.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Sprite.h"
#include "game/ui/PagePictures.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

void registerGameAssets(engine::Assets& lib, AssetOptions options) {
    namespace art = runestack::assets;
    constexpr float kCell = 1.47f;
    // A resting block is the falling one scaled by 1.172, so a block picture of 1.25 units
    // fills a cell of 1.47 once it has fallen; the preview is shown at 0.8 of it.
    constexpr float kBlock = 1.25f;

    // Every picture and sound is a pure function of its arguments: they are made side by side,
    // which takes start-up from their sum to about the longest of them, and filed afterwards in
    // one fixed order, so the library is the same as if they had been made one after another.
#if defined(__GLIBC__)
    // The makers allocate from the main thread's malloc arena rather than one each: arenas of
    // their own would keep megabytes of freed scratch resident for the life of the process.
    mallopt(M_ARENA_MAX, 1);
#endif
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A web page without threads: each is made when it is asked for, on this thread.
    constexpr auto kPolicy = std::launch::deferred;
#else
    constexpr auto kPolicy = std::launch::async;
#endif
    auto later = [](auto f) { return std::async(kPolicy, std::move(f)); };
    auto blocks = later([] { return art::blockPictures(128); });
    auto pictures = later([] {
        std::vector<engine::Image> out;
        out.push_back(art::boardCell(128));
        out.push_back(art::background(270, 480));
        out.push_back(art::matchEffect(128));
        out.push_back(art::roundedPanel(256, 256, engine::Color::white()));
        for (auto kind : art::kAllIconKinds) out.push_back(art::icon(kind, 96));
        return out;
    });
    auto effects = later([] {
        std::vector<engine::AudioClip> out;
        for (std::string_view id : art::kEffectIds) out.push_back(art::effect(id));
        return out;
    });
    std::vector<std::future<engine::AudioClip>> music;
    // Music loops are streams: each is made as it plays rather than held whole.
    for (std::string_view id : art::kMusicIds) music.push_back(later([id] { return art::musicStream(id); }));

    auto blockImages = blocks.get();
    for (std::size_t v = 0; v < blockImages.size(); ++v)
        addSprite(lib, "block_" + std::to_string(v), std::move(blockImages[v]), kBlock);
    auto made = pictures.get();
    addSprite(lib, "cell", std::move(made[0]), kCell);
    addSprite(lib, "background", std::move(made[1]), 13.0f);
    addSprite(lib, "match_effect", std::move(made[2]), kCell * 1.6f);
    addSprite(lib, "panel", std::move(made[3]), 2.56f);
    for (std::size_t i = 0; i < art::kAllIconKinds.size(); ++i)
        addSprite(lib, "icon_" + std::string(art::iconName(art::kAllIconKinds[i])), std::move(made[4 + i]), 0.96f);
    // The how-to-play's pages are made only while it wants them (their sprites are filed now).
    auto introPages = std::make_shared<game::PagePictures>(kPolicy);
    introPages->setMakeAhead(options.makePagesAhead);
    for (int page = 0; page < art::kIntroPages; ++page) {
        constexpr int kSide = 512;
        const std::string name = "intro_" + std::to_string(page);
        auto s = std::make_shared<engine::Sprite>();
        s->name = name;
        s->rect = {0, 0, kSide, kSide};
        s->pixelsPerUnit = kSide / 5.12f;
        introPages->add(s, [page] { return art::introPicture(page, kSide); });
        lib.add<engine::Sprite>(name, std::move(s));
    }
    lib.add<game::PagePictures>(game::PagePictures::kIntroPages, std::move(introPages));

    auto clips = effects.get();
    for (std::size_t i = 0; i < art::kEffectIds.size(); ++i)
        lib.add<engine::AudioClip>(std::string(art::kEffectIds[i]),
                                   std::make_shared<engine::AudioClip>(std::move(clips[i])));
    for (std::size_t i = 0; i < art::kMusicIds.size(); ++i)
        lib.add<engine::AudioClip>(std::string(art::kMusicIds[i]), std::make_shared<engine::AudioClip>(music[i].get()));
#if defined(__GLIBC__)
    // Back to glibc's usual bound (eight arenas a core) for the threads that come later.
    mallopt(M_ARENA_MAX, static_cast<int>(8 * std::max(1u, std::thread::hardware_concurrency())));
    // The makers' scratch is free now; what of it lies in whole pages goes back to the system.
    malloc_trim(0);
#endif
}

}  // namespace app
