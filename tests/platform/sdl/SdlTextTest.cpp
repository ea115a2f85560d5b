// The window's rendered strings are kept while they are asked for, and go after a while
// without; one asked for again comes back as the same pixels.
#include <SDL.h>
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/sdl/SdlText.h"
#include "tests/platform/sdl/SoftwareTarget.h"

namespace {

const char* const kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Draws the string over a fixed opaque background, cleared each time, so that two results differ
// only if the texture's own colours or alphas do.
std::vector<Uint32> drawn(SoftwareTarget& target, const sdl::TextTexture& t) {
    SDL_SetRenderDrawColor(target.renderer, 30, 40, 50, 255);
    SDL_RenderClear(target.renderer);
    const SDL_Rect dst{2, 2, t.width, t.height};
    SDL_RenderCopy(target.renderer, t.texture.get(), nullptr, &dst);
    return target.pixels();
}

}  // namespace

TEST(SdlText, StringsGoWhenNoFrameAsksForThemAndComeBackTheSame) {
    TTF_Init();
    {
        // The inner block destroys the text renderer and its target before TTF_Quit, as fonts must
        // not be closed after SDL_ttf has shut down.
        SoftwareTarget target(200, 60);
        sdl::TextRenderer text(target.renderer, kRegular, kBold);
        ASSERT_TRUE(text.ready());
        const auto first = text.get("Level 7\nscore", 18, true, sdl::HAlign::Center, {250, 200, 20, 255});
        ASSERT_TRUE(first);
        const std::vector<Uint32> want = drawn(target, *first);
        // Twice the keeping time, so a string dropped by its age since rendering, not since its
        // last use, would fail here.
        for (std::uint64_t i = 0; i < 2 * sdl::TextRenderer::kKeptFrames; ++i) {
            text.startFrame();
            EXPECT_EQ(text.get("Level 7\nscore", 18, true, sdl::HAlign::Center, {250, 200, 20, 255}), first)
                << "asked for every frame, it stays";
        }
        text.get("other", 18, false, sdl::HAlign::Left);
        // One frame more than kKeptFrames without the first string lets it go, while the other is
        // asked for in each frame and stays.
        for (std::uint64_t i = 0; i <= sdl::TextRenderer::kKeptFrames; ++i) {
            text.startFrame();
            text.get("other", 18, false, sdl::HAlign::Left);
        }
        EXPECT_EQ(text.textCount(), 1u) << "only the string still asked for is kept";
        const auto again = text.get("Level 7\nscore", 18, true, sdl::HAlign::Center, {250, 200, 20, 255});
        ASSERT_TRUE(again);
        EXPECT_NE(again, first) << "rendered again";
        // The texture is a new one, so the pixels are compared.
        EXPECT_EQ(drawn(target, *again), want);
    }
    TTF_Quit();
}
