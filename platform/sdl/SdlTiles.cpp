/*
 * Makes the tiles of a scaled picture on demand and gives them up again. A draw goes through tile,
 * which stamps the tile with the shared clock's frame and resamples its pixels if it has no
 * texture yet; oldestStamp and dropDrawnBefore work from those stamps. The bytes held are counted
 * twice, for this picture and in the clock it shares with others, and the two must change
 * together.
 */
#include "platform/sdl/SdlTiles.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/log.h"
#include "platform/sdl/SdlBlit.h"

namespace sdl {

// The grid is rounded up: a width of 600 gives (600 + 255) / 256 = 3 columns, the last 88 wide.
// The tiles start without textures. Sizes, grid and tiles depend on each other in that order,
// which is the order the members are declared in.
TiledPicture::TiledPicture(std::shared_ptr<const engine::Image> image, engine::Region region, int w, int h, bool flipX,
                           bool flipY, bool opaque, std::shared_ptr<Clock> clock)
    : image_(std::move(image)),
      region_(region),
      w_(std::max(0, w)),
      h_(std::max(0, h)),
      flipX_(flipX),
      flipY_(flipY),
      opaque_(opaque),
      clock_(std::move(clock)),
      cols_((w_ + kTile - 1) / kTile),
      rows_((h_ + kTile - 1) / kTile),
      tiles_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)) {}

TiledPicture::~TiledPicture() {
    // The clock can outlive this picture, so what its tiles still count for is taken off the
    // shared total.
    clock_->bytes -= bytes_;
}

bool TiledPicture::opaqueResult(const engine::Image& image, engine::Region region, int w, int h) {
    const int x0 = std::clamp(region.x, 0, image.width), y0 = std::clamp(region.y, 0, image.height);
    const int x1 = std::clamp(region.x + region.w, 0, image.width);
    const int y1 = std::clamp(region.y + region.h, 0, image.height);
    bool source = true;
    for (int y = y0; y < y1 && source; ++y)
        for (int x = x0; x < x1 && source; ++x)
            source = image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] == 255;
    // Every weight of a resampled pixel sums to one (to a few parts in a million), so a region
    // of full alpha gives full alpha everywhere; otherwise a pixel of little weight may still
    // round up to it, and the result is looked at, a band of rows at a time.
    if (source) return true;
    constexpr int kBand = 64;
    for (int y = 0; y < h; y += kBand) {
        // No mirroring is asked for: it moves pixels about but cannot change whether all are
        // opaque. A band 1000 wide needs about 1000 x 64 x 4 = 256,000 bytes, however tall the
        // result is.
        const engine::Image band = engine::resampleWindow(image, region, w, h, false, false, false, {0, y, w, kBand});
        for (std::size_t i = 3; i < band.rgba.size(); i += 4)
            if (band.rgba[i] != 255) return false;
    }
    return h > 0 && w > 0;
}

SDL_Rect TiledPicture::rectOf(int col, int row) const {
    const int x = col * kTile, y = row * kTile;
    return {x, y, std::min(kTile, w_ - x), std::min(kTile, h_ - y)};
}

SDL_Texture* TiledPicture::tile(SDL_Renderer* renderer, int col, int row) {
    // There is no range check here; tiles() cuts the area to the picture before it works out
    // columns and rows.
    Tile& t = tiles_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col)];
    // Stamped before the early return, so that a tile made long ago counts as drawn now and is not
    // dropped as idle.
    t.drawn = clock_->frame;
    if (t.texture || t.failed) return t.texture.get();
    const SDL_Rect r = rectOf(col, row);
    const engine::Image pixels =
        engine::resampleWindow(*image_, region_, w_, h_, flipX_, flipY_, false, {r.x, r.y, r.w, r.h});
    SDL_Texture* made =
        pixels.empty() ? nullptr
                       : SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, r.w, r.h);
    if (!made) {
        t.failed = true;
        const char* e = SDL_GetError();
        engine::Log::warn("runestack: a " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                          " part of a picture cannot be drawn (SDL: " + (e && *e ? e : "unknown error") + ")");
        return nullptr;
    }
    t.texture.reset(made);
    // Written in place: a software renderer's streaming texture is its surface, no second copy.
    void* data = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(made, nullptr, &data, &pitch) == 0) {
        for (int y = 0; y < r.h; ++y) {
            // Rows are found by the pitch, which may be more than r.w * 4 bytes.
            auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(data) + static_cast<std::ptrdiff_t>(y) * pitch);
            const std::uint8_t* p = &pixels.rgba[static_cast<std::size_t>(y) * static_cast<std::size_t>(r.w) * 4];
            for (int x = 0; x < r.w; ++x, p += 4) out[x] = blit::argb(p);
        }
        SDL_UnlockTexture(made);
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    // Must equal what drop works out from the texture's size, or the totals drift; a full tile is
    // 256 x 256 x 4 = 262,144 bytes.
    const std::size_t bytes = static_cast<std::size_t>(r.w) * static_cast<std::size_t>(r.h) * 4;
    bytes_ += bytes;
    clock_->bytes += bytes;
    return made;
}

void TiledPicture::drop(Tile& t) {
    if (!t.texture) return;
    int w = 0, h = 0;
    // The size is asked of the texture while it still exists. Since failed stays unset, a dropped
    // tile is made anew when it is next drawn.
    SDL_QueryTexture(t.texture.get(), nullptr, nullptr, &w, &h);
    const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
    bytes_ -= bytes;
    clock_->bytes -= bytes;
    t.texture.reset();
}

void TiledPicture::dropDrawnBefore(std::uint64_t since) {
    // A tile stamped with `since` itself stays: with 100, one drawn in frame 99 goes and one drawn
    // in frame 100 is kept.
    for (Tile& t : tiles_)
        if (t.texture && t.drawn < since) drop(t);
}

std::uint64_t TiledPicture::oldestStamp() const {
    // Starting from the largest value means a picture without tiles never looks older than one
    // that has some.
    std::uint64_t oldest = std::numeric_limits<std::uint64_t>::max();
    for (const Tile& t : tiles_)
        if (t.texture) oldest = std::min(oldest, t.drawn);
    return oldest;
}

std::size_t TiledPicture::tileCount() const {
    // Counts textures held, not places in the grid, so dropped and failed tiles are left out.
    return static_cast<std::size_t>(
        std::count_if(tiles_.begin(), tiles_.end(), [](const Tile& t) { return t.texture != nullptr; }));
}

}  // namespace sdl
