// The window's recorded calls: a picture drawn again only in the areas changedAreas gives must be
// the picture drawn whole, pixel for pixel. SDL's software renderer into surfaces (no display).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/sdl/SdlDrawList.h"
#include "tests/platform/sdl/SoftwareTarget.h"

namespace {

constexpr int kW = 96, kH = 80;

struct Target : SoftwareTarget {
    Target() : SoftwareTarget(kW, kH) {}
};

// A texture of `w` x `h` with a pattern of colours and alphas (opaque when asked).
std::shared_ptr<SDL_Texture> pattern(SDL_Renderer* r, int w, int h, bool opaque) {
    std::shared_ptr<SDL_Texture> t(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h),
                                   SDL_DestroyTexture);
    std::vector<Uint32> px(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Uint32 a = opaque ? 255u : static_cast<Uint32>((x * 37 + y * 11) % 256);
            px[static_cast<std::size_t>(y) * w + x] =
                (a << 24) | (static_cast<Uint32>(x * 9 % 256) << 16) | (static_cast<Uint32>(y * 13 % 256) << 8) | 90u;
        }
    SDL_UpdateTexture(t.get(), nullptr, px.data(), w * 4);
    return t;
}

struct Scene {
    std::shared_ptr<SDL_Texture> back, sprite;
    // What the list holds: a clear, an opaque backdrop over all of it, and above them a row of
    // sprites, a clipped fill, a triangle and a tinted copy, changed by `change` (0: none).
    void record(sdl::DrawList& l, int change) const {
        l.clear({10, 20, 30, 255});
        l.copy(back, back.get(), nullptr, {-3, -2, kW + 6.0f, kH + 4.0f}, 0, SDL_FLIP_NONE, {255, 255, 255, 255},
               SDL_BLENDMODE_NONE);
        for (int i = 0; i < 6; ++i) {
            if (change == 1 && i == 2) continue;  // one removed from the middle
            const float x = 4.0f + i * 15.0f + (change == 2 && i == 4 ? 2.5f : 0.0f);
            l.copy(sprite, sprite.get(), nullptr, {x, 6, 12, 12}, 0, SDL_FLIP_NONE, {255, 255, 255, 255},
                   SDL_BLENDMODE_BLEND);
            if (change == 3 && i == 1)  // one added after the second
                l.fill({20, 30, 9, 9}, {255, 0, 0, 128});
        }
        const SDL_Rect clip{10, 40, change == 4 ? 30 : 20, 20};
        l.clip(&clip);
        l.fill({0, 35, 60, 30}, {0, 200, 100, 160});
        l.clip(nullptr);
        const SDL_Vertex v[3] = {{{60, 40}, {255, 255, 0, 200}, {0, 0}},
                                 {{90, change == 5 ? 70.0f : 50.0f}, {0, 255, 255, 200}, {0, 0}},
                                 {{70, 75}, {255, 0, 255, 200}, {0, 0}}};
        const int order[3] = {0, 1, 2};
        l.geometry(v, 3, order, 3);
        l.copy(sprite, sprite.get(), nullptr, {30, 60, 16, 16}, change == 6 ? 30.0 : 0.0, SDL_FLIP_NONE,
               change == 7 ? SDL_Color{255, 128, 0, 200} : SDL_Color{255, 255, 255, 255}, SDL_BLENDMODE_BLEND);
    }
};

TEST(SdlDrawList, DrawingOnlyTheChangedAreasGivesTheWholePicture) {
    const char* what[] = {"nothing",        "a call removed", "a copy moved",  "a call added",
                          "a clip widened", "a vertex moved", "a copy turned", "a tint changed"};
    for (int change = 0; change < 8; ++change) {
        Target partial, whole;
        Scene scene;
        scene.back = pattern(partial.renderer, 32, 32, true);
        scene.sprite = pattern(partial.renderer, 12, 12, false);
        Scene wholeScene;
        wholeScene.back = pattern(whole.renderer, 32, 32, true);
        wholeScene.sprite = pattern(whole.renderer, 12, 12, false);

        sdl::DrawList before, after, wholeAfter;
        scene.record(before, 0);
        scene.record(after, change);
        wholeScene.record(wholeAfter, change);
        before.replay(partial.renderer);
        const std::vector<SDL_Rect> areas = after.changedAreas(before, kW, kH);
        for (const SDL_Rect& r : areas) after.replay(partial.renderer, &r);
        wholeAfter.replay(whole.renderer);
        EXPECT_EQ(partial.pixels(), whole.pixels()) << what[change];

        // Only what changed: nothing for no change, and never the whole picture here.
        long long pixels = 0;
        for (std::size_t i = 0; i < areas.size(); ++i) {
            pixels += static_cast<long long>(areas[i].w) * areas[i].h;
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE(SDL_HasIntersection(&areas[i], &areas[j])) << what[change] << ": areas overlap";
        }
        EXPECT_LE(areas.size(), sdl::DrawList::kMaxAreas);
        if (change == 0)
            EXPECT_TRUE(areas.empty());
        else
            EXPECT_GT(pixels, 0) << what[change];
        EXPECT_LT(pixels, kW * kH / 2) << what[change];
    }
}

TEST(SdlDrawList, AClearChangedRedrawsEverything) {
    sdl::DrawList a, b;
    a.clear({0, 0, 0, 255});
    b.clear({0, 0, 1, 255});
    const std::vector<SDL_Rect> areas = b.changedAreas(a, kW, kH);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].w * areas[0].h, kW * kH);
}

TEST(SdlDrawList, ManyScatteredChangesStayWithinTheBound) {
    sdl::DrawList a, b;
    a.clear({0, 0, 0, 255});
    b.clear({0, 0, 0, 255});
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(i % 8) * 12, y = static_cast<float>(i / 8) * 16;
        a.fill({x, y, 3, 3}, {255, 255, 255, 255});
        b.fill({x, y, 3, 3}, {255, 255, 254, 255});
    }
    const std::vector<SDL_Rect> areas = b.changedAreas(a, kW, kH);
    EXPECT_LE(areas.size(), sdl::DrawList::kMaxAreas);
    // Every changed fill lies in one of them.
    for (int i = 0; i < 40; ++i) {
        const SDL_Point p{(i % 8) * 12 + 1, (i / 8) * 16 + 1};
        bool in = false;
        for (const SDL_Rect& r : areas) in = in || SDL_PointInRect(&p, &r);
        EXPECT_TRUE(in) << i;
    }
}

}  // namespace
