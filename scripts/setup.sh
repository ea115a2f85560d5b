#!/usr/bin/env bash
# Installs what Runestack needs on Debian (quietly, only what is missing) and builds it.
#   scripts/setup.sh            release build in build/
#   scripts/setup.sh --tests    also the test builds: sanitizers (g++) in build-asan/ and a plain
#                               clang build in build-clang/, both with warnings as errors
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake pkg-config git
          libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev zlib1g-dev
          libsdl2-dev libsdl2-ttf-dev fonts-dejavu-core
          xvfb xauth
          clang clang-format clang-tidy)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

jobs=$(nproc)
# Quiet when all goes well; the whole output of a failed step is shown.
quietly() {
    local log
    log=$(mktemp)
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        echo "setup: failed: $*" >&2
        exit 1
    fi
    rm -f "$log"
}
quietly cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DRS_TESTS=OFF -DRS_BENCH=ON
quietly cmake --build build -j"$jobs"
if [ "${1:-}" = "--tests" ]; then
    quietly cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRS_SANITIZE=ON -DRS_TESTS=ON -DRS_WERROR=ON
    quietly cmake --build build-asan -j"$jobs"
    quietly cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DRS_TESTS=ON -DRS_WERROR=ON
    quietly cmake --build build-clang -j"$jobs"
fi
