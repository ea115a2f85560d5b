#pragma once
// Text for the window: SDL_ttf renders each string at the exact pixel size it is shown at, so
// it stays crisp at any window size. Fonts (per size) and rendered strings are cached with a
// bound, since counters make a new string nearly every frame.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/render/FontFile.h"
#include "platform/sdl/LruCache.h"

namespace sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

enum class HAlign { Left, Center, Right };

// A string rendered in one colour (white unless asked; tinted when drawn) with straight alpha.
struct TextTexture {
    TexturePtr texture;
    int width = 0, height = 0;
    int pixelSize = 0;  // the em size it was rendered at
};

class TextRenderer {
public:
    // Strings larger than this are rendered at this size and scaled: a huge text mesh would
    // otherwise ask for a texture larger than any renderer has.
    static constexpr int kMaxPixelSize = 512;

    // Reads the font files; an empty or unreadable bold path means a synthetic bold.
    TextRenderer(SDL_Renderer* renderer, const std::string& regularPath, const std::string& boldPath);
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // False when no font could be read: text is then not drawn (the constructor logged why).
    bool ready() const { return regular_ != nullptr; }

    // The string rendered at `pixelSize` (clamped to 1..kMaxPixelSize), its lines aligned by
    // `align`, in `colour` (its alpha is not used); nullptr for an empty string or one SDL_ttf
    // cannot render. Shared, so that a frame's draw list can keep what it names past the cache's
    // bound. A colour rendered in costs nothing when drawn, where SDL's software renderer blends a
    // tint about three times slower (the pixels match within a level or two of rounding).
    std::shared_ptr<const TextTexture> get(const std::string& text, int pixelSize, bool bold, HAlign align,
                                           SDL_Color colour = {255, 255, 255, 255});

    // Forgets every texture (the renderer lost them).
    void clearTextures() { texts_.clear(); }

    // Frames a rendered string stays without being asked for (a page that went leaves its text).
    static constexpr std::uint64_t kKeptFrames = 60;
    // Starts a frame: the strings not asked for in the last kKeptFrames frames go (those a draw
    // list still names stay with it until it goes).
    void startFrame();
    std::size_t textCount() const { return texts_.size(); }

private:
    struct FontDeleter {
        void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
    };
    using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
    using FontKey = std::tuple<int, bool>;
    using TextKey = std::tuple<std::string, int, bool, int, Uint32>;

    TTF_Font* font(int pixelSize, bool bold);

    SDL_Renderer* renderer_;
    // The font bytes outlive every font opened from them (declared before the caches); mapped,
    // and shared with the CPU's text drawing, which opens the same files.
    std::shared_ptr<const engine::FontFile> regular_, bold_;
    LruCache<FontKey, FontPtr> fonts_{24};
    struct Kept {
        std::shared_ptr<TextTexture> text;  // none: SDL_ttf could not render it
        std::uint64_t asked = 0;            // the last frame that asked for it
    };
    LruCache<TextKey, Kept> texts_{384};
    std::uint64_t frame_ = 0;
};

}  // namespace sdl
