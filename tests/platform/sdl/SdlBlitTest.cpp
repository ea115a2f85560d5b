// The window's own blending against SDL's software renderer: the same recorded calls replayed by
// SDL alone and with the blended copies and textured triangles done here must leave the same
// bytes, in both pixel formats a window surface comes in. No display needed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "platform/sdl/SdlBlit.h"
#include "platform/sdl/SdlDrawList.h"
#include "tests/platform/sdl/SoftwareTarget.h"

namespace {

constexpr int kW = 160, kH = 120;

struct Target : SoftwareTarget {
    explicit Target(Uint32 format) : SoftwareTarget(kW, kH, format) {}
    void fill(std::mt19937& rng) {
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) row(y)[x] = static_cast<Uint32>(rng());
    }
};

// A streaming texture (as the window's painter makes them for the software renderer) of every
// alpha from clear to opaque, with runs of each end, and colours from `rng`.
std::shared_ptr<SDL_Texture> texture(SDL_Renderer* r, int w, int h, std::mt19937& rng) {
    std::shared_ptr<SDL_Texture> t(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h),
                                   SDL_DestroyTexture);
    std::vector<Uint32> px(static_cast<std::size_t>(w) * h);
    for (std::size_t i = 0; i < px.size(); ++i) {
        const Uint32 band = static_cast<Uint32>(i / 7 % 4);
        const Uint32 a = band == 0 ? 0u : band == 1 ? 255u : static_cast<Uint32>(rng() % 256);
        px[i] = (a << 24) | (static_cast<Uint32>(rng()) & 0xffffffu);
    }
    SDL_UpdateTexture(t.get(), nullptr, px.data(), w * 4);
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    return t;
}

SDL_Color colourOf(int kind, std::mt19937& rng) {
    const auto any = [&] { return static_cast<Uint8>(rng() % 256); };
    switch (kind % 4) {
        case 0:
            return {255, 255, 255, 255};
        case 1:
            return {255, 255, 255, any()};
        case 2:
            return {any(), any(), any(), 255};
        default:
            return {any(), any(), any(), any()};
    }
}

// Copies at the texture's size (some with a source rectangle, some partly off the picture,
// some clipped, some unblended, some stretched) and turned triangles of one colour, both windings, some off the
// picture.
void record(sdl::DrawList& l, SDL_Texture* tex, int tw, int th, std::shared_ptr<const void> keep, unsigned seed) {
    std::mt19937 rng(seed);
    const auto coord = [&](int lo, int hi) { return static_cast<float>(lo + static_cast<int>(rng() % (hi - lo))); };
    for (int i = 0; i < 24; ++i) {
        if (i % 5 == 4) {
            const SDL_Rect clip{static_cast<int>(rng() % 60), static_cast<int>(rng() % 50),
                                40 + static_cast<int>(rng() % 80), 30 + static_cast<int>(rng() % 60)};
            l.clip(&clip);
        } else if (i % 5 == 0) {
            l.clip(nullptr);
        }
        const SDL_Color tint = colourOf(i, rng);
        if (i % 2 == 0) {
            const bool part = i % 4 == 2;
            const SDL_Rect src{static_cast<int>(rng() % 8), static_cast<int>(rng() % 8), tw - 10, th - 12};
            const float w = static_cast<float>(part ? src.w : tw), h = static_cast<float>(part ? src.h : th);
            // Fractions are cut off as SDL does.
            // Every third one stretched (bilinear), grown or shrunk.
            const float scale = i % 3 == 0 ? 0.5f + static_cast<float>(rng() % 200) / 100.0f : 1.0f;
            const SDL_FRect dst{coord(-30, kW) + (i % 3) * 0.4f, coord(-30, kH) + (i % 3) * 0.3f, w * scale + 0.6f,
                                h * scale + 0.2f};
            // Every sixth one replaces what is there (as an opaque picture is copied).
            const bool replace = i % 6 == 0;
            l.copy(keep, tex, part ? &src : nullptr, dst, 0, SDL_FLIP_NONE,
                   replace ? SDL_Color{255, 255, 255, 255} : tint, replace ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        } else {
            SDL_Vertex v[6];
            const int order[6] = {0, 1, 2, 3, 4, 5};
            for (int t = 0; t < 2; ++t) {
                const float cx = coord(-20, kW + 20), cy = coord(-20, kH + 20);
                for (int k = 0; k < 3; ++k) {
                    const float angle = static_cast<float>(rng() % 628) / 100.0f;
                    const float radius = 10.0f + static_cast<float>(rng() % 60);
                    const float u = k == 2 ? 1.0f : static_cast<float>(rng() % 101) / 100.0f;
                    v[t * 3 + k] = {{cx + radius * std::cos(angle) + 0.7f, cy + radius * std::sin(angle) - 0.2f},
                                    tint,
                                    {u, static_cast<float>(rng() % 101) / 100.0f}};
                }
            }
            l.geometry(v, 6, order, 6, keep, tex);
        }
    }
    l.clip(nullptr);
}

TEST(SdlBlit, BlendsCopiesAndTrianglesToTheBytesSdlGives) {
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_RGB888}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            Target bySdl(format), byHand(format);
            ASSERT_TRUE(bySdl.renderer && byHand.renderer);
            std::mt19937 rng(seed);
            bySdl.fill(rng);
            rng.seed(seed);
            byHand.fill(rng);
            const int tw = 40 + static_cast<int>(seed) * 3, th = 36 + static_cast<int>(seed);
            rng.seed(seed * 7);
            const auto texA = texture(bySdl.renderer, tw, th, rng);
            rng.seed(seed * 7);
            const auto texB = texture(byHand.renderer, tw, th, rng);
            sdl::DrawList a, b;
            record(a, texA.get(), tw, th, texA, seed);
            record(b, texB.get(), tw, th, texB, seed);
            a.replay(bySdl.renderer);
            b.replay(byHand.renderer, nullptr, byHand.surface);
            const std::vector<Uint32> want = bySdl.pixels(), got = byHand.pixels();
            ASSERT_EQ(want.size(), got.size());
            int differing = 0;
            for (std::size_t i = 0; i < want.size(); ++i) differing += want[i] != got[i];
            EXPECT_EQ(differing, 0) << SDL_GetPixelFormatName(format) << ", seed " << seed;
        }
    }
}

// Within a limit, and what SDL keeps for itself (a stretch, a static texture) mixed in, in order.
TEST(SdlBlit, LimitedReplaysAndCallsLeftToSdlKeepTheirOrder) {
    std::mt19937 rng(3);
    Target bySdl(SDL_PIXELFORMAT_RGB888), byHand(SDL_PIXELFORMAT_RGB888);
    const auto texA = texture(bySdl.renderer, 30, 30, rng);
    rng.seed(3);
    const auto texB = texture(byHand.renderer, 30, 30, rng);
    const auto build = [](sdl::DrawList& l, const std::shared_ptr<SDL_Texture>& t) {
        l.clear({20, 30, 40, 255});
        l.copy(t, t.get(), nullptr, {10, 10, 30, 30}, 0, SDL_FLIP_NONE, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
        l.copy(t, t.get(), nullptr, {20, 15, 60, 45}, 0, SDL_FLIP_NONE, {255, 200, 255, 180}, SDL_BLENDMODE_BLEND);
        l.fill({25, 25, 30, 30}, {200, 0, 0, 100});
        l.copy(t, t.get(), nullptr, {30, 20, 30, 30}, 0, SDL_FLIP_NONE, {255, 255, 255, 90}, SDL_BLENDMODE_BLEND);
        l.copy(t, t.get(), nullptr, {50, 40, 30, 30}, 20.0, SDL_FLIP_NONE, {255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
    };
    sdl::DrawList a, b;
    build(a, texA);
    build(b, texB);
    const SDL_Rect limit{18, 12, 50, 40};
    a.replay(bySdl.renderer);
    b.replay(byHand.renderer);
    a.replay(bySdl.renderer, &limit);
    b.replay(byHand.renderer, &limit, byHand.surface);
    EXPECT_EQ(bySdl.pixels(), byHand.pixels());
}

// The in-between picture a stretch keeps for the next one stays while stretches use it, and goes
// once none did for a while; a stretch after that gives the same bytes.
TEST(SdlBlit, AStretchsKeptPictureGoesWhenNoStretchUsesIt) {
    if (!sdl::blit::drawsInto(SDL_PIXELFORMAT_ARGB8888)) GTEST_SKIP() << "SDL draws every call here";
    std::mt19937 rng(5);
    Target target(SDL_PIXELFORMAT_ARGB8888);
    const auto tex = texture(target.renderer, 30, 30, rng);
    sdl::DrawList stretched;
    stretched.copy(tex, tex.get(), nullptr, {10, 10, 70, 50}, 0, SDL_FLIP_NONE, {255, 255, 255, 255},
                   SDL_BLENDMODE_BLEND);
    const auto draw = [&] {
        rng.seed(9);
        target.fill(rng);
        stretched.replay(target.renderer, nullptr, target.surface);
        return target.pixels();
    };
    const std::vector<Uint32> first = draw();
    EXPECT_GE(sdl::blit::scratchBytes(), 70u * 50u * 4u);
    for (std::uint64_t i = 0; i < 2 * sdl::blit::kScratchFrames; ++i) {
        draw();
        sdl::blit::frameEnded();
    }
    EXPECT_GE(sdl::blit::scratchBytes(), 70u * 50u * 4u) << "a stretch every frame keeps it";
    for (std::uint64_t i = 0; i <= sdl::blit::kScratchFrames; ++i) sdl::blit::frameEnded();
    EXPECT_EQ(sdl::blit::scratchBytes(), 0u) << "no stretch for a while: it goes";
    EXPECT_EQ(draw(), first);
}

}  // namespace
