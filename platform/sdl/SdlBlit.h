#pragma once
// Blending into the pixels SDL's software renderer draws into, with that renderer's own
// arithmetic, for the calls where its general loops are slow: a blended copy at the texture's
// own size (with or without a colour or alpha mod) and a textured triangle of one colour. Each
// gives the very bytes SDL would give (the tests hold them to it), so a picture is the same
// whichever of the two drew a call; what these do not cover is left to SDL.
#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace sdl::blit {

// 32-bit pixels in ARGB8888, or RGB888 (no alpha channel: the top byte is written as SDL does).
struct Pixels {
    Uint32* data = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int w = 0, h = 0;
    bool alpha = true;  // ARGB8888

    Uint32* row(int y) const { return reinterpret_cast<Uint32*>(reinterpret_cast<Uint8*>(data) + y * pitch); }
};

// An engine picture's pixel (bytes R, G, B, A) as ARGB8888, the format every texture is made in.
inline Uint32 argb(const std::uint8_t* rgba) {
    return (Uint32{rgba[3]} << 24) | (Uint32{rgba[0]} << 16) | (Uint32{rgba[1]} << 8) | rgba[2];
}

// `format` is one these draw into (ARGB8888 or RGB888), on x86-64: where SDL's blitters are its
// MMX and SSE2 ones, whose sums these follow.
bool drawsInto(Uint32 format);

// SDL_RenderCopy of the `from` rectangle of `src` (ARGB8888) at (x, y), the same size, inside
// `clip` (which lies inside `dst`): blended with `mod` as the texture's colour and alpha mods,
// or (`blend` false, `mod` all 255) replacing what is there.
void copy(const Pixels& src, const SDL_Rect& from, const Pixels& dst, int x, int y, const SDL_Rect& clip, SDL_Color mod,
          bool blend = true);

// The same for a copy of `from` stretched onto `to` (SDL's bilinear scaler, with its clipping);
// false (nothing drawn) for a source too thin for that scaler, which SDL is left to draw.
bool stretch(const Pixels& src, const SDL_Rect& from, const Pixels& dst, const SDL_Rect& to, const SDL_Rect& clip,
             SDL_Color mod, bool blend = true);

// Frames a stretch's in-between picture is kept for reuse without a stretch using it.
constexpr std::uint64_t kScratchFrames = 60;
// Ends a frame of the calling thread's drawing: the in-between picture kept for stretches goes
// when none used it for kScratchFrames frames.
void frameEnded();
// Bytes of the calling thread's in-between picture kept for stretches.
std::size_t scratchBytes();

// One blended triangle of SDL_RenderGeometry from `src` (ARGB8888), its three vertices of one
// colour: `texel` the texture coordinates times the texture's size, `at` the positions, both
// truncated to whole numbers as the renderer takes them. False (and nothing drawn) for what SDL
// would draw differently from this (too large for its integer arithmetic, or reading outside
// the texture): the caller leaves such a triangle to SDL. `check` only answers, drawing nothing.
bool triangle(const Pixels& src, const SDL_Point texel[3], const Pixels& dst, const SDL_Point at[3],
              const SDL_Rect& clip, SDL_Color colour, bool check = false);

}  // namespace sdl::blit
