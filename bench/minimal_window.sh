# shellcheck shell=bash
# Sourced by the window benchmarks: build_minimal_window PATH compiles the minimal SDL2 window
# (bench/minimal_sdl_window.cpp) to PATH with g++ and pkg-config, when PATH is missing or older
# than its source. Run from the repository's root.
build_minimal_window() {
    local out=$1
    mkdir -p "$(dirname "$out")"
    if [ ! -x "$out" ] || [ bench/minimal_sdl_window.cpp -nt "$out" ]; then
        # shellcheck disable=SC2046  # pkg-config's flags are separate words
        g++ -std=c++20 -O2 -Wall -Wextra -DRS_MINIMAL_SDL_WINDOW bench/minimal_sdl_window.cpp \
            -o "$out.tmp" $(pkg-config --cflags --libs sdl2)
        mv "$out.tmp" "$out"
    fi
}
