#!/usr/bin/env bash
# Runs the drawing benchmarks (bench/DrawBench.cpp) on a virtual display large enough for
# 2160x3840, with the headless autoplay and screenshot figures. Extra arguments go to the
# benchmark binary (e.g. --benchmark_repetitions=3).
#   bench/draw_bench.sh [benchmark args...]
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")
bin=${RUNESTACK_BENCH:-$root/build/runestack_bench}
export SDL_AUDIODRIVER=dummy
exec xvfb-run -a -s "-screen 0 2400x4000x24" "$bin" --benchmark_filter="${BENCH_FILTER:-.}" "$@"
