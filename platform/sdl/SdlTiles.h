#pragma once
// A large picture kept at its drawn size as tiles that are made when a replay draws over them,
// for SDL's software renderer. There the window keeps its pixels from one frame to the next and
// only the areas that changed are drawn again, so after the first frame most of a background is
// never read: its tiles go once they have not been drawn for a while, and the picture then
// holds only the tiles under what keeps changing. A tile holds the very bytes the whole picture
// would hold there (resampled from the part of the source it needs), so a copy of the picture
// tile by tile gives the pixels one copy of the whole would.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/ImageScale.h"
#include "platform/sdl/SdlText.h"

namespace sdl {

class TiledPicture {
public:
    // Tiles are kTile x kTile pixels (less at the right and bottom edges).
    static constexpr int kTile = 256;

    // What the pictures of one painter share: the frame being drawn, which stamps the tiles a
    // replay draws, and the bytes of every tile made.
    struct Clock {
        std::uint64_t frame = 0;
        std::size_t bytes = 0;
    };

    // `region` of `image` at w x h, mirrored as asked (as engine::resampleRegion makes it, not
    // premultiplied); `opaque`: every pixel of it has full alpha (see opaqueResult).
    TiledPicture(std::shared_ptr<const engine::Image> image, engine::Region region, int w, int h, bool flipX,
                 bool flipY, bool opaque, std::shared_ptr<Clock> clock);
    ~TiledPicture();
    TiledPicture(const TiledPicture&) = delete;
    TiledPicture& operator=(const TiledPicture&) = delete;

    // Every pixel of the resampled region has full alpha, found without keeping the result.
    static bool opaqueResult(const engine::Image& image, engine::Region region, int w, int h);

    int width() const { return w_; }
    int height() const { return h_; }
    bool opaque() const { return opaque_; }

    // Calls draw(texture, rect) for every tile that meets `area` (pixels of the picture), with
    // the rectangle the tile covers in the picture, making those missing with `renderer` (as
    // streaming ARGB8888 textures; a tile that cannot be made is left out, logged once) and
    // stamping them with the clock's frame.
    template <class Draw>
    void tiles(SDL_Renderer* renderer, const SDL_Rect& area, Draw draw) {
        const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
        const int x1 = std::min(area.x + area.w, w_), y1 = std::min(area.y + area.h, h_);
        if (x1 <= x0 || y1 <= y0) return;
        for (int row = y0 / kTile; row <= (y1 - 1) / kTile; ++row)
            for (int col = x0 / kTile; col <= (x1 - 1) / kTile; ++col)
                if (SDL_Texture* t = tile(renderer, col, row)) draw(t, rectOf(col, row));
    }

    // Drops the tiles no replay drew since frame `since` (those stamped before it).
    void dropDrawnBefore(std::uint64_t since);
    // The oldest stamp of a tile held (none: UINT64_MAX).
    std::uint64_t oldestStamp() const;

    std::size_t bytes() const { return bytes_; }
    std::size_t tileCount() const;

private:
    struct Tile {
        TexturePtr texture;
        std::uint64_t drawn = 0;
        bool failed = false;  // could not be made: not tried again
    };

    SDL_Rect rectOf(int col, int row) const;
    SDL_Texture* tile(SDL_Renderer* renderer, int col, int row);
    void drop(Tile& t);

    std::shared_ptr<const engine::Image> image_;
    engine::Region region_;
    int w_, h_;
    bool flipX_, flipY_, opaque_;
    std::shared_ptr<Clock> clock_;
    int cols_, rows_;
    std::vector<Tile> tiles_;  // row by row
    std::size_t bytes_ = 0;
};

}  // namespace sdl
