// Large pictures kept as tiles made when drawn: a copy tile by tile leaves the bytes one copy of
// the whole picture leaves, and the painter holds only the tiles that replays keep drawing.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/ImageScale.h"
#include "platform/sdl/SdlDraw.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlTiles.h"
#include "tests/platform/sdl/SoftwareTarget.h"

namespace {

const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Colours and alphas from `rng`, with runs of clear and of opaque pixels.
std::shared_ptr<engine::Image> noise(int w, int h, std::mt19937& rng) {
    auto img = std::make_shared<engine::Image>(w, h);
    for (std::size_t i = 0; i < img->rgba.size(); ++i) img->rgba[i] = static_cast<std::uint8_t>(rng());
    for (std::size_t p = 0; p < img->rgba.size() / 4; ++p) {
        const std::size_t band = p / 11 % 4;
        if (band < 2) img->rgba[p * 4 + 3] = band == 0 ? 0 : 255;
    }
    return img;
}

// The whole picture as one streaming texture, as the painter keeps a smaller one.
std::shared_ptr<SDL_Texture> wholeTexture(SDL_Renderer* r, const engine::Image& img) {
    std::shared_ptr<SDL_Texture> t(
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, img.width, img.height),
        SDL_DestroyTexture);
    std::vector<Uint32> px(img.rgba.size() / 4);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint8_t* p = &img.rgba[i * 4];
        px[i] = (Uint32{p[3]} << 24) | (Uint32{p[0]} << 16) | (Uint32{p[1]} << 8) | p[2];
    }
    SDL_UpdateTexture(t.get(), nullptr, px.data(), img.width * 4);
    return t;
}

}  // namespace

// Tinted or not, blended or replacing, clipped, partly off the target, replayed whole or in an
// area across tile edges, with the own blending and with SDL's alone, in both window formats:
// every byte as a copy of the whole picture gives it.
TEST(TiledPicture, ACopyTileByTileLeavesTheBytesOfOneCopyOfTheWhole) {
    constexpr int kW = 520, kH = 410;
    std::mt19937 rng(7);
    const std::shared_ptr<engine::Image> src = noise(97, 83, rng);
    const engine::Region region{5, 3, 90, 77};
    const int pw = 611, ph = 533;  // grown, and not a whole number of tiles
    for (const bool flip : {false, true}) {
        const engine::Image whole = engine::resampleRegion(*src, region, pw, ph, flip, !flip, false);
        auto clock = std::make_shared<sdl::TiledPicture::Clock>();
        struct Case {
            SDL_Color tint;
            SDL_BlendMode blend;
            bool clipped;
        };
        const Case cases[] = {{{255, 255, 255, 255}, SDL_BLENDMODE_BLEND, false},
                              {{200, 140, 255, 150}, SDL_BLENDMODE_BLEND, true},
                              {{255, 255, 255, 255}, SDL_BLENDMODE_NONE, false}};
        const SDL_Rect areas[] = {{0, 0, kW, kH}, {200, 190, 150, 120}};
        for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888})
            for (const Case& c : cases)
                for (const SDL_Rect& area : areas)
                    for (const bool own : {true, false}) {
                        SoftwareTarget tiledTarget(kW, kH, format), wholeTarget(kW, kH, format);
                        std::mt19937 fill(3);
                        for (int y = 0; y < kH; ++y)
                            for (int x = 0; x < kW; ++x) tiledTarget.row(y)[x] = wholeTarget.row(y)[x] = fill();
                        const auto picture =
                            std::make_shared<sdl::TiledPicture>(src, region, pw, ph, flip, !flip, false, clock);
                        const std::shared_ptr<SDL_Texture> tex = wholeTexture(wholeTarget.renderer, whole);
                        sdl::DrawList tiled, one;
                        const SDL_Rect clip{30, 20, 400, 300};
                        tiled.clip(c.clipped ? &clip : nullptr);
                        one.clip(c.clipped ? &clip : nullptr);
                        tiled.copyTiled(picture, -37, -29, c.tint, c.blend);
                        one.copy(tex, tex.get(), nullptr, {-37, -29, static_cast<float>(pw), static_cast<float>(ph)},
                                 0.0, SDL_FLIP_NONE, c.tint, c.blend);
                        tiled.replay(tiledTarget.renderer, &area, own ? tiledTarget.surface : nullptr);
                        one.replay(wholeTarget.renderer, &area, own ? wholeTarget.surface : nullptr);
                        const std::vector<Uint32> got = tiledTarget.pixels(), want = wholeTarget.pixels();
                        int wrong = 0;
                        for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != want[i];
                        EXPECT_EQ(wrong, 0) << (flip ? "mirrored " : "") << "tint alpha " << int{c.tint.a}
                                            << (c.blend == SDL_BLENDMODE_NONE ? " replacing" : " blended") << " area "
                                            << area.w << "x" << area.h << (own ? " own" : " SDL");
                        // Only the tiles the area met were made (at the picture's offset).
                        const int cols = (std::min(area.x + area.w, kW) + 37 - 1) / 256 - (area.x + 37) / 256 + 1;
                        const int rows = (std::min(area.y + area.h, kH) + 29 - 1) / 256 - (area.y + 29) / 256 + 1;
                        if (!c.clipped) {
                            EXPECT_EQ(picture->tileCount(), static_cast<std::size_t>(cols * rows));
                        }
                    }
        EXPECT_EQ(clock->bytes, 0u) << "every tile's bytes go with its picture";
    }
}

namespace {

// The window's painter on SDL's software renderer drawing into a surface.
struct Painted {
    SoftwareTarget target;
    std::unique_ptr<sdl::TextRenderer> text;
    std::unique_ptr<sdl::Painter> painter;
    explicit Painted(int size) : target(size, size) {
        TTF_Init();
        text = std::make_unique<sdl::TextRenderer>(target.renderer, kRegular, kBold);
        painter = std::make_unique<sdl::Painter>(target.renderer, *text);
    }
    ~Painted() {
        painter.reset();
        text.reset();
        TTF_Quit();
    }
    Painted(const Painted&) = delete;
    Painted& operator=(const Painted&) = delete;
    // Records a frame of `list` and replays it in `area` (all of it without one).
    std::vector<Uint32> frame(const engine::DrawList& list, const SDL_Rect* area = nullptr) {
        sdl::DrawList out;
        painter->record(list, target.w, target.h, out);
        out.replay(target.renderer, area, target.surface);
        return target.pixels();
    }
};

}  // namespace

// A large kept size is tiles: all of them for a frame drawn whole, then only those under the area
// that keeps being drawn; the rest go after a while (or past the byte limit, those drawn longest
// ago first), and come back as the same pixels when drawn again.
TEST(TiledPicture, ThePainterKeepsOnlyTheTilesReplaysKeepDrawing) {
    constexpr int kSize = 600;  // 3 x 3 tiles
    std::mt19937 rng(11);
    Painted p(kSize);
    engine::DrawList list;
    list.clear({20, 30, 40, 255});
    const engine::DrawVertex v[4] = {{{0, 0}, {255, 255, 255, 255}, {0, 0}},
                                     {{kSize, 0}, {255, 255, 255, 255}, {1, 0}},
                                     {{kSize, kSize}, {255, 255, 255, 255}, {1, 1}},
                                     {{0, kSize}, {255, 255, 255, 255}, {0, 1}}};
    list.quad(noise(150, 150, rng), engine::BlendMode::Alpha, nullptr, v);
    p.frame(list);  // a first sight: stretched
    EXPECT_EQ(p.painter->tileCount(), 0u);
    const std::vector<Uint32> whole = p.frame(list);
    EXPECT_EQ(p.painter->tileCount(), 9u) << "a frame drawn whole makes every tile";
    EXPECT_EQ(p.painter->tileBytes(), static_cast<std::size_t>(kSize) * kSize * 4);

    const SDL_Rect corner{10, 10, 20, 20};  // inside the first tile
    for (std::uint64_t i = 0; i <= sdl::Painter::kTileFrames + 1; ++i) p.frame(list, &corner);
    EXPECT_EQ(p.painter->tileCount(), 1u) << "the tiles no replay drew went; the one drawn each frame stayed";
    EXPECT_EQ(p.painter->tileBytes(), 256u * 256u * 4u);
    EXPECT_EQ(p.frame(list), whole) << "made again, the tiles hold the same bytes";
    EXPECT_EQ(p.painter->tileCount(), 9u);

    // Past the limit, the tiles drawn longest ago go first.
    p.painter->setTileBytesLimit(2 * 256 * 256 * 4);
    p.frame(list, &corner);
    p.frame(list, &corner);
    EXPECT_EQ(p.painter->tileCount(), 1u);
    EXPECT_EQ(p.frame(list), whole);
}
