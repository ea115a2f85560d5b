#!/usr/bin/env bash
# Installs what Runestack needs on Debian (only what is missing) and builds it, saying in one
# line what each step does.
#   scripts/setup.sh            what playing needs, and the game in build/
#   scripts/setup.sh --tests    also the test and benchmark packages, the benchmarks in build/
#                               and the test builds, warnings as errors: sanitizers (g++) in
#                               build-asan/, and a plain clang build in build-clang/; and the
#                               game as a web page in build-web/ (scripts/web.sh) for its test
set -euo pipefail
cd "$(dirname "$0")/.."
log_prefix=setup
# shellcheck source=scripts/lib.sh
source scripts/lib.sh

tests=0
[ "${1:-}" = "--tests" ] && tests=1

# To build and play: compiler, build tools, libraries, the window and its font.
play_packages=(build-essential cmake pkg-config nlohmann-json3-dev libpng-dev zlib1g-dev libisal-dev libbox2d-dev
               libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libfreetype-dev libharfbuzz-dev fonts-dejavu-core
               libbullet-dev)
# To test and measure: test and benchmark libraries, a virtual display for window tests, and
# clang with its libFuzzer and sanitizer runtimes for the fuzz targets (scripts/fuzz.sh).
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth clang libclang-rt-14-dev
               # the install test checks the desktop entry, AppStream data, manual and package
               desktop-file-utils appstream lintian dpkg-dev file man-db
               # clang-tidy and the format check (clang above is also the second test compiler)
               clang-tidy clang-format)
# The web page and its test: emscripten and the sources of the libraries it builds for it
# (scripts/web.sh), headless Chromium and the Python client of its DevTools protocol.
web_packages=(emscripten dpkg-dev chromium python3-websocket)

install_missing() {
    local what=$1
    shift
    local missing
    mapfile -t missing < <(missing_packages "$@")
    if ((${#missing[@]} == 0)); then
        echo "setup: $what: already installed"
        return
    fi
    echo "setup: $what: installing ${missing[*]}"
    apt_install "${missing[@]}"
}

jobs=${JOBS:-$(nproc)}
install_missing "packages to build and play" "${play_packages[@]}"
((tests)) && install_missing "packages to test and benchmark" "${test_packages[@]}"
((tests)) && install_missing "packages for the web page and its test" "${web_packages[@]}"

bench=OFF
((tests)) && bench=ON
if ((tests)); then
    echo "setup: building the game and the benchmarks (release) in build/"
else
    echo "setup: building the game (release) in build/"
fi
quietly cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRS_TESTS=OFF -DRS_BENCH=$bench
quietly cmake --build build -j"$jobs"
if ((tests)); then
    echo "setup: building the tests with sanitizers in build-asan/"
    quietly cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRS_SANITIZE=ON -DRS_TESTS=ON -DRS_WERROR=ON
    quietly cmake --build build-asan -j"$jobs"
    echo "setup: building the tests with clang in build-clang/"
    quietly cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DRS_TESTS=ON -DRS_WERROR=ON
    quietly cmake --build build-clang -j"$jobs"
    echo "setup: building the web page in build-web/"
    JOBS=$jobs scripts/web.sh --build-only
fi
echo "setup: done"
