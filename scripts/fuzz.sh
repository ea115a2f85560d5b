#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (coverage, address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each for the given number of seconds (default 60), starting
# from the seed corpora in fuzz/corpus/. What a run learns is kept in build-fuzz/corpus/; a crash
# leaves its input in build-fuzz/crashes/ and fails the script.
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${JOBS:-$(nproc)}
export CC=clang CXX=clang++
if [ ! -f build-fuzz/CMakeCache.txt ]; then
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRS_FUZZ=ON -DRS_TESTS=OFF -DRS_BENCH=OFF >/dev/null
fi
targets=("$@")
if ((${#targets[@]} == 0)); then
    for src in fuzz/*_fuzzer.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
cmake --build build-fuzz -j"$jobs" --target "${targets[@]}" >/dev/null
mkdir -p build-fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=0
for t in "${targets[@]}"; do
    seeds=fuzz/corpus/${t%_fuzzer}
    work=build-fuzz/corpus/$t
    mkdir -p "$work"
    log=build-fuzz/$t.log
    if ! build-fuzz/fuzz/"$t" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=2048 \
            -timeout=20 -artifact_prefix=build-fuzz/crashes/"$t"- "$work" "$seeds" >"$log" 2>&1; then
        failed=1
        echo "fuzz: $t FAILED (input in build-fuzz/crashes/, log $log):"
        grep -E 'ERROR|SUMMARY|Test unit written' "$log" | head -5
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1)
    echo "fuzz: $t: ${execs:-?} executions in ${seconds}s (${rate:-?}/s), ${cov:-cov: ?}"
done
exit "$failed"
