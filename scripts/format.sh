#!/usr/bin/env bash
# Formats the C++ sources with the project's .clang-format.
#   scripts/format.sh            rewrites every tracked .cpp/.h file in place
#   scripts/format.sh --check    lists the files that differ and fails if any does
# RS_SKIP_FORMAT_CHECK=1 skips the check (for test runs before a tree-wide reformat lands).
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--check" ] && [ "${RS_SKIP_FORMAT_CHECK:-0}" = "1" ]; then
    echo "format: check skipped (RS_SKIP_FORMAT_CHECK=1)"
    exit 0
fi
command -v clang-format >/dev/null || { echo "format: clang-format is missing (scripts/setup.sh installs it)" >&2; exit 1; }

mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    bad=()
    for f in "${files[@]}"; do
        clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
    done
    if ((${#bad[@]})); then
        printf 'format: %s is not formatted\n' "${bad[@]}" >&2
        echo "format: ${#bad[@]} of ${#files[@]} files differ; run scripts/format.sh to fix them" >&2
        exit 1
    fi
    echo "format: ${#files[@]} files formatted"
else
    clang-format -i "${files[@]}"
fi
