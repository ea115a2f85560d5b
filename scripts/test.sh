#!/usr/bin/env bash
# Sets up, runs each fuzz target for 45 seconds (RS_FUZZ_SECONDS), checks the format
# (RS_SKIP_FORMAT_CHECK=1 skips it) and clang-tidy, builds the game without the window, then
# runs every test twice: in the sanitizer build (g++) and in the clang build. Window tests run
# under a virtual X display with the dummy sound driver. Arguments go to both ctest runs. Then
# the web page's test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1
[ -f tests/lsan.supp ] && export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
# A short run of each fuzz target first, so that a regression in a reader shows (scripts/fuzz.sh
# runs them longer); not when only some tests were asked for.
if (($# == 0)); then
    scripts/fuzz.sh "${RS_FUZZ_SECONDS:-45}"
fi
scripts/format.sh --check
scripts/tidy.sh build-clang
# The game without the SDL window (-DRS_WINDOW=OFF) must still compile, warnings as errors; it
# is only built (the game, not the tests): its headless paths are the ones the tests run anyway.
echo "test: build-nowindow (the game without the window, built only)"
cmake -S . -B build-nowindow -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DRS_WINDOW=OFF -DRS_TESTS=OFF \
    -DRS_WERROR=ON >/dev/null
cmake --build build-nowindow -j"$(nproc)" --target runestack >/dev/null
for build in build-asan build-clang; do
    echo "test: $build"
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
        ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
done
# The web page in headless Chromium (tests/web/web_test.py); the setup above builds it.
if (($# > 0)); then
    echo "test: web page: not run (only some tests were asked for)"
elif [ -f build-web/web/index.html ] && command -v chromium >/dev/null && /usr/bin/python3 -c "import websocket" 2>/dev/null; then
    echo "test: web page in headless Chromium"
    /usr/bin/python3 tests/web/web_test.py build-web build-web/test
else
    echo "test: web page: skipped, the web toolchain is not installed (emscripten, chromium, python3-websocket; scripts/setup.sh --tests installs them)"
fi
