// A surface with SDL's software renderer drawing into it, for the window tests that compare
// pixels without a display.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct SoftwareTarget {
    int w, h;
    SDL_Surface* surface;
    SDL_Renderer* renderer;
    SoftwareTarget(int width, int height, Uint32 format = SDL_PIXELFORMAT_ARGB8888)
        : w(width),
          h(height),
          surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format)),
          renderer(SDL_CreateSoftwareRenderer(surface)) {}
    SoftwareTarget(const SoftwareTarget&) = delete;
    SoftwareTarget& operator=(const SoftwareTarget&) = delete;
    ~SoftwareTarget() {
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    Uint32* row(int y) const {
        return reinterpret_cast<Uint32*>(static_cast<std::uint8_t*>(surface->pixels) +
                                         static_cast<std::ptrdiff_t>(y) * surface->pitch);
    }
    // Every byte, the top one of a pixel without alpha too (SDL's blending reads and writes it).
    std::vector<Uint32> pixels() {
        SDL_RenderFlush(renderer);
        std::vector<Uint32> out;
        for (int y = 0; y < h; ++y) out.insert(out.end(), row(y), row(y) + w);
        return out;
    }
};
