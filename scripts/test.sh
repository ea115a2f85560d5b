#!/usr/bin/env bash
# Sets up, builds with address and undefined-behaviour sanitizers and runs every test.
# Window tests run under a virtual X display with the dummy sound driver. Each fuzz target runs
# for 45 seconds (RS_FUZZ_SECONDS) before the tests.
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
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" "$@"
