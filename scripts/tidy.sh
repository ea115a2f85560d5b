#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) on the engine, game, app and platform sources with the
# compile commands of a configured build (default build-clang/); fails on any finding.
#   scripts/tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-clang}
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json (configure that build first)" >&2; exit 1; }
command -v clang-tidy >/dev/null || { echo "tidy: clang-tidy is missing (scripts/setup.sh installs it)" >&2; exit 1; }
# The web page's own sources build only with emscripten (scripts/web.sh): the desktop's compile
# commands do not cover them.
mapfile -t files < <(git ls-files 'engine/*.cpp' 'game/*.cpp' 'app/*.cpp' 'platform/*.cpp' ':!app/web/*' ':!platform/web/*')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if printf '%s\n' "${files[@]}" | xargs -P "${JOBS:-$(nproc)}" -n 4 clang-tidy -p "$build" --quiet >"$log" 2>&1; then
    echo "tidy: ${#files[@]} files clean"
else
    grep -E "(warning|error):" "$log" | grep -v "warnings generated" | sort -u >&2 || cat "$log" >&2
    echo "tidy: findings above" >&2
    exit 1
fi
