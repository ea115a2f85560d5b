#!/usr/bin/env bash
# Screenshots of the game's screens (menu, play, pause, game over) in a real window, for a
# person to compare one build's drawing with another's.
#
#   bench/screens.sh OUTDIR [WxH] [extra runestack options...]
#
# Runs $RUNESTACK (default build/runestack) under xvfb-run with a fixed seed; clicks scale with
# the size (the layout is the same at any 9:16 size). The data directory starts as a player's who
# has seen the how-to-play, so the menu is the first page (SCREENS_INTRO=1 keeps the first run's
# how-to-play instead).
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")
game=$(realpath -m "${RUNESTACK:-$root/build/runestack}")
out=$(realpath -m "${1:?OUTDIR}")
size=${2:-540x960}
shift $(($# >= 2 ? 2 : 1))
w=${size%x*}
h=${size#*x}
mkdir -p "$out"
px() { awk -v v="$1" -v w="$w" 'BEGIN { printf "%d", v * w / 540 }'; }
script=$(mktemp)
data=$(mktemp -d)
trap 'rm -rf "$script" "$data"' EXIT
if [ "${SCREENS_INTRO:-0}" != 1 ]; then
    printf 'runestack-settings 1\nint\tIntroVista\t1\nend 1\n' >"$data/settings.txt"
fi
{
    echo "40 screenshot $out/menu-$size.png"
    echo "60 click $(px 270) $(px 508)"
    for ((f = 100; f < 2300; f += 4)); do echo "$f key down LeftArrow"; echo "$((f + 1)) key up LeftArrow"; done
    for ((f = 150; f < 2300; f += 40)); do echo "$((f + 2)) key down DownArrow"; echo "$((f + 3)) key up DownArrow"; done
    echo "178 screenshot $out/play-$size.png"
    echo "2340 click $(px 497) $(px 43)"
    echo "2420 screenshot $out/over-$size.png"
    echo "2430 quit"
} >"$script"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 $((w + 100))x$((h + 100))x24" \
    "$game" --screen "$size" --seed 3 --data-dir "$data" --input-script "$script" "$@" >/dev/null 2>"$out/log-$size.txt"
# The pause page, in a run of its own (the game over above needs an unpaused game).
{
    echo "60 click $(px 270) $(px 508)"
    echo "200 click $(px 270) $(px 48)"
    echo "260 screenshot $out/pause-$size.png"
    echo "270 quit"
} >"$script"
SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 $((w + 100))x$((h + 100))x24" \
    "$game" --screen "$size" --seed 3 --data-dir "$data" --input-script "$script" "$@" >/dev/null 2>>"$out/log-$size.txt"
ls "$out"
