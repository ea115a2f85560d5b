#pragma once
// Paints the engine's draw list with an SDL_Renderer. Upright textured quads are copied from
// textures kept at their drawn size in the target's pixel format (a bounded cache), so that the
// renderer copies pixels instead of filtering a stretch each frame; a quad is kept at its size
// once it has been drawn at that size two frames running (an animated size would otherwise
// make a texture a frame). Other triangles go through SDL_RenderGeometry, a command's triangles
// in one call; text runs are rendered by SDL_ttf at the size they are shown at.
//
// Textures hold memory only while they are drawn: a size not drawn for a few frames (a page that
// slid away, an animated size) goes, and so does a whole picture uploaded for triangles or a
// stretch once nothing has drawn from it for a while. A size that was kept before is made again
// at once when it comes back, so a picture looks the same as if it had been kept all along.
//
// With SDL's software renderer a large picture kept at its drawn size is kept as tiles made when
// a replay draws over them (see TiledPicture); a tile no replay drew for kTileFrames goes, and
// tiles past kTileBytes (or the limit set) go, those drawn longest ago first, when a frame starts.
#include <SDL.h>

#include <memory>
#include <set>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/ImageCache.h"
#include "platform/sdl/LruCache.h"
#include "platform/sdl/SdlDrawList.h"
#include "platform/sdl/SdlText.h"
#include "platform/sdl/SdlTiles.h"

namespace sdl {

class Painter {
public:
    Painter(SDL_Renderer* renderer, TextRenderer& text);

    // Records into `out` (emptied first) the renderer calls that paint `list` on a width x height
    // target, making the textures they need. Each call starts a frame: textures that no frame drew
    // for a while go.
    void record(const engine::DrawList& list, int width, int height, DrawList& out);
    // As record, for a list drawn over the frame's in the same frame (the debug overlay).
    void recordOverlay(const engine::DrawList& list, int width, int height, DrawList& out);
    // Paints `list` into the renderer's current target at once (`pixels`: as for DrawList::replay).
    void paint(const engine::DrawList& list, int width, int height, SDL_Surface* pixels = nullptr);

    // Forgets every texture (the renderer lost them).
    void clearTextures();

    // Frames a texture at drawn size, and a whole picture, stay without being drawn (about a
    // second: an animation that comes round again finds its sizes).
    static constexpr std::uint64_t kKeptFrames = 60;
    static constexpr std::uint64_t kWholeFrames = 60;

    // Pictures at drawn size past this many bytes are kept as tiles (software renderer only); the
    // frames a tile stays undrawn, and the bytes all tiles may hold when a frame starts.
    static constexpr std::size_t kTiledBytes = 256u * 256u * 4u;
    static constexpr std::uint64_t kTileFrames = 60;
    static constexpr std::size_t kTileBytes = 24u << 20;

    // Bytes of the textures kept at drawn size, and their bound (a tiled picture counts whole).
    std::size_t keptBytes() const { return scaled_.bytes(); }
    // Bytes of the whole pictures uploaded (for triangles and stretched copies).
    std::size_t wholeBytes() const { return whole_.bytes(); }
    void setKeptBytesLimit(std::size_t bytes) { scaled_.setCapacity(bytes); }
    // Bytes of the tiles held now, and how many.
    std::size_t tileBytes() const { return clock_->bytes; }
    void setTileBytesLimit(std::size_t bytes) { tileBytesLimit_ = bytes; }
    std::size_t tileCount() const;

private:
    struct Texture {
        std::shared_ptr<SDL_Texture> texture;  // shared with the draw lists that name it
        std::shared_ptr<TiledPicture> tiled;   // instead of a texture, for a large kept size
        bool opaque = false;                   // every pixel has full alpha
        std::uint64_t drawn = 0;               // the last frame that drew from it
    };
    using Key = engine::ImageCache<Texture>::Key;

    const Texture* whole(const std::shared_ptr<const engine::Image>& image);
    const Texture* scaled(const std::shared_ptr<const engine::Image>& image, const Key& key);
    Texture upload(const engine::Image& pixels, bool opaqueCheck);
    void startFrame();
    void dropTiles();
    void commands(const engine::DrawList& list, int width, int height, DrawList& out);
    void triangles(const engine::DrawList& list, const engine::DrawCommand& c, DrawList& out);
    bool uprightQuad(const engine::DrawList& list, const engine::DrawCommand& c, std::uint32_t at, DrawList& out);
    void text(const engine::DrawList& list, const engine::DrawCommand& c, DrawList& out);
    void flush(DrawList& out);  // the pending triangles, in one geometry call
    // The box [x0, x1) x [y0, y1) draws nothing on the target (or inside the command's clip).
    bool outside(const engine::DrawCommand& c, float x0, float y0, float x1, float y1) const;

    SDL_Renderer* renderer_;
    TextRenderer& text_;
    // SDL's software renderer: textures are streaming ones, whose pixels (its surfaces) the
    // recorded calls can blend from without SDL.
    bool software_ = false;
    engine::ImageCache<Texture> whole_{64u << 20};
    engine::ImageCache<Texture> scaled_{24u << 20};
    std::vector<SDL_Vertex> batch_;
    std::vector<int> order_;
    const Texture* batchTexture_ = nullptr;
    int width_ = 0, height_ = 0;       // of the target being recorded for
    std::size_t usedThisFrame_ = 0;    // bytes of kept textures this frame draws
    std::set<Key> seen_, seenBefore_;  // quads drawn at a size this frame and the one before
    std::set<Key> dropped_;            // large sizes that were kept, and went for not being drawn
    std::uint64_t frame_ = 0;
    std::size_t tileBytesLimit_ = kTileBytes;
    std::shared_ptr<TiledPicture::Clock> clock_ = std::make_shared<TiledPicture::Clock>();
};

}  // namespace sdl
