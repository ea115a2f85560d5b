#!/usr/bin/env bash
# Replay speed and size: records bot games headless (GAMES, default 5, seed 1), then plays the
# recording back with --replay --headless --fast RUNS times (default 5) and prints the median
# speed in frames per second and as a multiple of real time (recorded seconds per second of
# playback), and the file's size per minute of play. With a display it also records a window
# game played by an input script (a player's pace of presses) and prints its size per minute.
#
#   bench/replay_bench.sh [RUNS]
#
# Runs $RUNESTACK (default build/runestack, the release build).
set -euo pipefail
self=$(realpath "$0")
root=$(dirname "$(dirname "$self")")
game=$(realpath -m "${RUNESTACK:-$root/build/runestack}")
runs=${1:-5}
games=${GAMES:-5}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "replay_bench: RUNS wants a whole number from 1, not '$runs'" >&2
    exit 2
fi
if [ ! -x "$game" ]; then
    echo "replay_bench: $game not found; build it with scripts/setup.sh (or set RUNESTACK)" >&2
    exit 1
fi
work=$(mktemp -d /tmp/runestack-replay-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

"$game" --headless --autoplay --games "$games" --seed 1 --data-dir "$work/data" --record "$work/bot.replay" \
    >/dev/null 2>&1
times=()
frames=0
for _ in $(seq "$runs"); do
    start=$(date +%s.%N)
    out=$("$game" --replay "$work/bot.replay" --headless --fast 2>/dev/null)
    end=$(date +%s.%N)
    frames=$(sed -n 's/.*frames \([0-9]*\)$/\1/p' <<<"$out")
    times+=("$(echo "$end - $start" | bc -l)")
done
median=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
bytes=$(stat -c %s "$work/bot.replay")
# The bot's recording runs at the fixed 60 Hz step.
awk -v f="$frames" -v t="$median" -v b="$bytes" -v g="$games" 'BEGIN {
    secs = f / 60
    printf "bot: %d games, %d frames (%.1f min of play), file %d bytes\n", g, f, secs / 60, b
    printf "replay --headless --fast: median %.2f s of %s runs (process start included)\n", t, "'"$runs"'"
    printf "  %.0f frames/s, %.1f x real time\n", f / t, secs / t
    printf "  size: %.0f bytes per minute of play (%.0f KB per hour)\n", b / (secs / 60), b / (secs / 60) * 60 / 1024
}'

if [ -n "${DISPLAY:-}" ] || command -v xvfb-run >/dev/null; then
    # A slower, player-like game: a press every 15 frames, a drop every 60.
    {
        echo "60 click 270 508"
        for f in $(seq 100 15 7000); do echo "$f key down LeftArrow"; echo "$((f + 1)) key up LeftArrow"; done
        for f in $(seq 130 60 7000); do echo "$f key down DownArrow"; echo "$((f + 1)) key up DownArrow"; done
        echo "7200 quit"
    } >"$work/script.txt"
    run=("$game" --software-renderer --seed 2 --data-dir "$work/wdata" --input-script "$work/script.txt"
        --record "$work/window.replay")
    if [ -n "${DISPLAY:-}" ]; then SDL_AUDIODRIVER=dummy "${run[@]}" >/dev/null 2>&1; else
        SDL_AUDIODRIVER=dummy xvfb-run -a "${run[@]}" >/dev/null 2>&1; fi
    wbytes=$(stat -c %s "$work/window.replay")
    awk -v b="$wbytes" 'BEGIN { printf "window: 7200 frames (2 min at 60 Hz, real steps), file %d bytes, %.0f bytes per minute\n", b, b / 2 }'
fi
