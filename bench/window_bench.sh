#!/usr/bin/env bash
# The game's window against a minimal SDL2 window, on one virtual X display: time from launch to
# the first presented frame, resident memory and idle CPU in the first page (the how-to-play of a
# new player), with the software and the default (GL) renderer, both at the same window size,
# and the game's memory again during play (software renderer). Prints the medians of RUNS
# launches of each (default 7) at WxH pixels (default 540x960; the virtual screen is made large
# enough). Resident memory is split as the kernel counts it: anonymous (the heap and other
# private memory), file-backed (code, libraries, mapped fonts) and shared (the X server's
# shared framebuffer).
#
#   bench/window_bench.sh [RUNS] [WxH]
#
# Builds nothing of the game: it runs $RUNESTACK (default build/runestack, from scripts/setup.sh).
# The minimal window (bench/minimal_sdl_window.cpp) is compiled with g++ and pkg-config into
# /tmp when missing or older than its source. SETTLE_SECONDS (default 2) is the wait in the menu
# before memory is read; CPU_SECONDS (default 3) the span over which idle CPU is measured;
# PLAY_SECONDS (default 7) how long after its first frame the game in play is read (it skips
# the how-to-play, starts a game and keeps moving the falling block).
set -euo pipefail
self=$(realpath "$0")
root=$(dirname "$(dirname "$self")")
# A RUNESTACK given relative is taken from where the script was started.
game=$(realpath -m "${RUNESTACK:-$root/build/runestack}")
cd "$root"

runs=${1:-7}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "window_bench: RUNS wants a whole number from 1, not '$runs'" >&2
    exit 2
fi
size=${2:-540x960}
if ! [[ "$size" =~ ^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$ ]]; then
    echo "window_bench: the size wants WIDTHxHEIGHT in pixels (e.g. 1080x1920), not '$size'" >&2
    exit 2
fi
width=${BASH_REMATCH[1]} height=${BASH_REMATCH[2]}
if [ ! -x "$game" ]; then
    echo "window_bench: $game not found; build it with scripts/setup.sh (or set RUNESTACK)" >&2
    exit 1
fi

if [ -z "${WINDOW_BENCH_DISPLAY:-}" ]; then
    minimal=/tmp/runestack-bench-$(id -u)/minimal_sdl_window
    # shellcheck source=bench/minimal_window.sh
    . bench/minimal_window.sh
    build_minimal_window "$minimal"
    # One server for every launch (-noreset: it stays up between them), as a desktop would.
    export WINDOW_BENCH_DISPLAY=1 WINDOW_BENCH_MINIMAL=$minimal RUNESTACK=$game
    # The screen is larger than the window: a window taller than the desktop would be shrunk.
    exec xvfb-run -a -s "-screen 0 $((width + 100))x$((height + 100))x24 -noreset" "$self" "$@"
fi

minimal=$WINDOW_BENCH_MINIMAL
settle=${SETTLE_SECONDS:-2}
cpu_span=${CPU_SECONDS:-3}
hz=$(getconf CLK_TCK)
export SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# utime + stime of a process, in clock ticks (fields 14 and 15; the name in field 2 may hold spaces).
cpu_ticks() {
    local stat
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    # shellcheck disable=SC2086
    set -- $stat
    echo $((${12} + ${13}))
}

# Launches a program, waits for its first frame, lets it idle, reads its figures and ends it.
# Prints "first_ms rss_kib hwm_kib cpu_percent renderer anon_kib file_kib shmem_kib".
# WAIT_SECONDS (default $settle) is the wait after the first frame.
measure() {
    local err=$work/err.$RANDOM wait_s=${WAIT_SECONDS:-$settle}
    RUNESTACK_REPORT_FIRST_FRAME=1 "$@" >/dev/null 2>"$err" &
    local pid=$! first="" i
    for ((i = 0; i < 3000; i++)); do
        first=$(sed -n 's/^first frame \(-\{0,1\}[0-9]*\) ms$/\1/p' "$err" | head -n1)
        [ -n "$first" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    if [ -z "$first" ]; then
        echo "window_bench: no first frame from $* :" >&2
        sed 's/^/  /' "$err" | tail -n 5 >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        return 1
    fi
    local renderer
    renderer=$(sed -n 's/^renderer: //p' "$err" | head -n1)
    sleep "$wait_s"
    local rss hwm anon file shmem
    read -r rss hwm anon file shmem < <(awk '/^VmRSS:/ {r = $2} /^VmHWM:/ {h = $2} /^RssAnon:/ {a = $2}
        /^RssFile:/ {f = $2} /^RssShmem:/ {s = $2} END {print r, h, a, f, s}' "/proc/$pid/status")
    local t0 c0 t1 c1
    t0=$EPOCHREALTIME
    c0=$(cpu_ticks "$pid")
    sleep "$cpu_span"
    t1=$EPOCHREALTIME
    c1=$(cpu_ticks "$pid")
    kill -TERM "$pid"
    for ((i = 0; i < 500; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    local cpu
    cpu=$(awk -v d="$((c1 - c0))" -v hz="$hz" -v a="$t0" -v b="$t1" 'BEGIN { printf "%.1f", d / hz / (b - a) * 100 }')
    echo "$first $rss $hwm $cpu ${renderer:-?} $anon $file $shmem"
}

one_decimal() {
    if [ "$1" = "-" ]; then echo "-"; else printf '%.1f' "$1"; fi
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                        else printf "%g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Play: the how-to-play's skip, the menu's play button (the layout scales with the width, as
# 540 wide), then the falling block moved left and right, frame by frame, for a minute.
px() { awk -v v="$1" -v w="$width" 'BEGIN { printf "%d", v * w / 540 }'; }
{
    echo "30 click $(px 175) $(px 810)"
    echo "100 click $(px 270) $(px 508)"
    for ((f = 140; f < 3600; f += 16)); do
        echo "$f key down LeftArrow" && echo "$((f + 1)) key up LeftArrow"
        echo "$((f + 8)) key down RightArrow" && echo "$((f + 9)) key up RightArrow"
    done
} >"$work/play.txt"

labels=("game (software)" "game (GL)" "game in play (software)" "minimal window (software)" "minimal window (GL)")
commands=(
    "$game --software-renderer --screen $size --data-dir $work/data"
    "$game --screen $size --data-dir $work/data"
    "$game --software-renderer --screen $size --data-dir $work/play --seed 3 --input-script $work/play.txt"
    "$minimal --software-renderer --screen $size"
    "$minimal --screen $size"
)
waits=("$settle" "$settle" "${PLAY_SECONDS:-7}" "$settle" "$settle")
declare -A results
for ((run = 1; run <= runs; run++)); do
    # Each round runs every configuration, so a busy moment on the machine spreads over all.
    for k in "${!labels[@]}"; do
        # Every launch starts as a new player.
        rm -rf "$work/data" "$work/play"
        # shellcheck disable=SC2086  # the commands are words; no path here has spaces
        if line=$(WAIT_SECONDS=${waits[$k]} measure ${commands[$k]}); then
            results[$k]+="$line"$'\n'
            echo "run $run ${labels[$k]}: $line" >&2
        fi
    done
done

printf '\n%-28s %12s %10s %10s %14s %8s %8s %8s  %s\n' "median of $runs at $size" "first frame" "VmRSS" "VmHWM" \
    "idle CPU" "anon" "file" "shared" "renderer"
printf '%-28s %12s %10s %10s %14s %8s %8s %8s\n' "" "ms" "MiB" "MiB" "% of a core" "MiB" "MiB" "MiB"
for k in "${!labels[@]}"; do
    rows=${results[$k]:-}
    first=$(awk 'NF {print $1}' <<<"$rows" | median)
    rss=$(one_decimal "$(awk 'NF {print $2 / 1024}' <<<"$rows" | median)")
    hwm=$(one_decimal "$(awk 'NF {print $3 / 1024}' <<<"$rows" | median)")
    cpu=$(awk 'NF {print $4}' <<<"$rows" | median)
    anon=$(one_decimal "$(awk 'NF {print $6 / 1024}' <<<"$rows" | median)")
    file=$(one_decimal "$(awk 'NF {print $7 / 1024}' <<<"$rows" | median)")
    shmem=$(one_decimal "$(awk 'NF {print $8 / 1024}' <<<"$rows" | median)")
    renderer=$(awk 'NF {print $5}' <<<"$rows" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')
    count=$(grep -c . <<<"$rows" || true)
    printf '%-28s %12s %10s %10s %14s %8s %8s %8s  %s (%s runs)\n' "${labels[$k]}" "$first" "$rss" "$hwm" "$cpu" \
        "$anon" "$file" "$shmem" "${renderer:--}" "$count"
done
