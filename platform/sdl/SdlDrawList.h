#pragma once
// What a frame would draw, as a list of renderer calls recorded before any is made. Two lists
// compare equal when they would put the same pixels on the same starting picture, so a window
// whose list did not change since the last frame can keep the picture it has instead of drawing
// and presenting it again (an idle menu then costs next to nothing), and one where a few calls
// changed draws again only the rectangles they touch.
//
// A list holds the textures it names, so none of them can be freed and its address given to a
// new texture while the list is kept for comparison; the textures themselves never change once
// made (tint and alpha are per call, in the list).
#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace sdl {

class TiledPicture;

class DrawList {
public:
    // At most this many rectangles come out of changedAreas (nearby ones are merged).
    static constexpr std::size_t kMaxAreas = 12;

    // SDL_RenderClear with an opaque colour, no blending.
    void clear(SDL_Color c);
    // Sets the clip rectangle for the calls after it; nullptr removes it.
    void clip(const SDL_Rect* r);
    // SDL_RenderCopyExF with the texture's colour and alpha mods set to `tint` and the given
    // blend mode. `keep` owns the texture (or what holds it) for as long as the list lives.
    void copy(std::shared_ptr<const void> keep, SDL_Texture* tex, const SDL_Rect* src, const SDL_FRect& dst,
              double angle, SDL_RendererFlip flip, SDL_Color tint, SDL_BlendMode blend);
    // A copy of `picture` at its own size with its top left at (x, y): tinted and blended as for
    // copy, drawn tile by tile, only the tiles the replayed area needs (made then if missing).
    void copyTiled(std::shared_ptr<TiledPicture> picture, int x, int y, SDL_Color tint, SDL_BlendMode blend);
    // SDL_RenderFillRectF in `c`, blended by its alpha (or replacing what is there).
    void fill(const SDL_FRect& r, SDL_Color c, SDL_BlendMode blend = SDL_BLENDMODE_BLEND);
    // SDL_RenderGeometry, blended, with a texture (kept as for copy) or none.
    void geometry(const SDL_Vertex* vertices, int count, const int* indices, int indexCount,
                  std::shared_ptr<const void> keep = nullptr, SDL_Texture* texture = nullptr);

    // Makes the calls, in order, into the renderer's current target; with `limit`, only the
    // pixels inside it change (every clip is cut to it), and calls that cannot reach it, or that a
    // later call covers there with opaque pixels, are left out. `pixels`, when given, is the
    // surface a software renderer draws into: the blended copies and textured triangles from
    // streaming textures are then blended into it here, giving the bytes SDL's own (slower) loops
    // would give.
    void replay(SDL_Renderer* renderer, const SDL_Rect* limit = nullptr, SDL_Surface* pixels = nullptr) const;

    // Where the pictures of this list and `previous` can differ on a w x h target: rectangles that
    // do not overlap, at most kMaxAreas (empty when no pixel can differ). The calls are matched in
    // order, so a call added or removed marks only its own pixels.
    std::vector<SDL_Rect> changedAreas(const DrawList& previous, int w, int h) const;

    bool empty() const { return commands_.empty(); }
    std::size_t size() const { return commands_.size(); }
    void reset();

    bool operator==(const DrawList& o) const;

private:
    enum class Op : std::uint8_t { Clear, Copy, Fill, Geometry };
    struct Command {
        Op op = Op::Clear;
        std::uint8_t blend = 0;
        std::uint8_t flip = 0;
        bool hasSrc = false;
        bool clipped = false;
        std::array<Uint8, 4> colour{};
        SDL_Texture* texture = nullptr;
        TiledPicture* tiled = nullptr;  // Copy: of this picture, at its size, instead of a texture
        std::array<int, 4> rect{};      // src (Copy); Geometry: first vertex, count, first index, count
        std::array<int, 4> clip{};      // the clip rectangle in force (when clipped)
        std::array<float, 4> dst{};     // Copy, Fill
        double angle = 0;
        // Not compared: where the call can draw (before the clip and the target cut it), and a
        // digest of everything that decides its pixels, to match calls quickly.
        SDL_Rect box{};
        std::uint64_t digest = 0;
    };

    void add(Command c);
    bool sameCall(const Command& a, const DrawList& other, const Command& b) const;
    // The pixels a call may touch, cut to its clip and to the w x h target.
    static SDL_Rect reach(const Command& c, int w, int h);
    // The call replaces every pixel of `r` with opaque (or unblended) ones.
    static bool covers(const Command& c, const SDL_Rect& r);
    // Draws the call into `pixels` inside `clip` as SDL would; false (nothing drawn) when it is one
    // left to SDL.
    bool blendInto(const Command& c, SDL_Surface* pixels, const SDL_Rect& clip) const;
    // Draws the call inside `clip`; `clipNow` is the renderer's clip rectangle, kept up to date.
    void draw(const Command& c, SDL_Renderer* renderer, SDL_Surface* pixels, const SDL_Rect& clip,
              SDL_Rect& clipNow) const;

    std::vector<Command> commands_;
    std::vector<SDL_Vertex> vertices_;  // of the geometry calls, one after another
    std::vector<int> indices_;
    std::vector<std::shared_ptr<const void>> keep_;
    bool clipped_ = false;  // the clip the next call is drawn with
    std::array<int, 4> clip_{};
};

}  // namespace sdl
