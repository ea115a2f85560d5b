#!/usr/bin/env bash
# A timed run of the game in a real window, paced in real time (60 Hz, as a player gets it), on a
# virtual X display, beside a minimal SDL2 window of the same size. The game plays a bot's game
# (recorded headless first, at the same size and seed, so every run and every build shows the
# same falling blocks and clearings), skipping the start-up: counts start at frame 60.
#
#   bench/window_run.sh [WxH|all] [SECONDS]        (default all = 540x960 1080x1920 2160x3840, 20 s)
#
# Prints, per size and renderer: frames and presented frames a second, frame times (p50, p95,
# p99, max), frames whose work missed 16.7 ms (all frames, and the presented ones), CPU per frame
# (the main thread's work; the whole process; the X server's, which copies each presented frame),
# and the split of a presented frame's work into simulation (fixed steps + updates), building the
# draw list, painting and presenting, from the game's --frame-stats.
#
# RUNESTACK (default build/runestack) and MINIMAL (default: bench/minimal_sdl_window.cpp built with
# g++ into /tmp) name the programs; RUNS (default 3) runs of each, medians shown; RENDERERS
# (default "software default") which renderers ("default" is what the game picks itself: on a
# machine whose only OpenGL is a CPU emulation, that is the software renderer too; GL=1 keeps such
# an OpenGL for the game and the minimal window). SDL's render batching is off (SDL_RENDER_BATCHING
# =0; BATCHING=1 keeps it): with it on, SDL draws the painter's calls only when the frame is shown,
# and the painting would be counted as presenting.
set -euo pipefail
self=$(realpath "$0")
root=$(dirname "$(dirname "$self")")
game=$(realpath -m "${RUNESTACK:-$root/build/runestack}")
cd "$root"

sizes=${1:-all}
[ "$sizes" = all ] && sizes="540x960 1080x1920 2160x3840"
span=${2:-20}
if ! [[ "$span" =~ ^[1-9][0-9]*$ ]]; then
    echo "window_run: SECONDS wants a whole number from 1, not '$span'" >&2
    exit 2
fi
maxw=0 maxh=0
for size in $sizes; do
    if ! [[ "$size" =~ ^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$ ]]; then
        echo "window_run: a size wants WIDTHxHEIGHT in pixels (e.g. 1080x1920), not '$size'" >&2
        exit 2
    fi
    ((BASH_REMATCH[1] > maxw)) && maxw=${BASH_REMATCH[1]}
    ((BASH_REMATCH[2] > maxh)) && maxh=${BASH_REMATCH[2]}
done
runs=${RUNS:-3}
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "window_run: RUNS wants a whole number from 1, not '$runs'" >&2
    exit 2
fi
if [ ! -x "$game" ]; then
    echo "window_run: $game not found; build it with scripts/setup.sh (or set RUNESTACK)" >&2
    exit 1
fi
if ! "$game" --help | grep -q -- --frame-stats; then
    echo "window_run: $game has no --frame-stats" >&2
    exit 1
fi

if [ -z "${WINDOW_RUN_DISPLAY:-}" ]; then
    minimal=${MINIMAL:-}
    if [ -z "$minimal" ]; then
        minimal=/tmp/runestack-bench-$(id -u)/minimal_sdl_window_run
        # shellcheck source=bench/minimal_window.sh
        . bench/minimal_window.sh
        build_minimal_window "$minimal"
    fi
    export WINDOW_RUN_DISPLAY=1 MINIMAL=$minimal RUNESTACK=$game
    # The screen is larger than the largest window: a window taller than the desktop is shrunk.
    exec xvfb-run -a -s "-screen 0 $((maxw + 100))x$((maxh + 100))x24 -noreset" "$self" "$@"
fi

minimal=$MINIMAL
export SDL_AUDIODRIVER=dummy
[ "${BATCHING:-0}" = 1 ] || export SDL_RENDER_BATCHING=0
[ "${GL:-0}" = 1 ] && export RUNESTACK_KEEP_GL=1
hz=$(getconf CLK_TCK)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The X server this script runs under (xvfb-run's other child), whose CPU is part of showing frames.
xserver=$(ps -o pid=,comm= --ppid "$PPID" | awk '$2 == "Xvfb" {print $1; exit}')
cpu_ticks() {
    local stat
    if [ -z "$1" ] || [ ! -r "/proc/$1/stat" ]; then
        echo 0
        return
    fi
    stat=$(<"/proc/$1/stat")
    stat=${stat##*) }
    # shellcheck disable=SC2086
    set -- $stat
    echo $((${12} + ${13}))
}

# One run: the command's --frame-stats as one line of figures,
# "fps presented_fps p50 p95 p99 max missed presented_missed presented work_cpu process_cpu x_cpu
#  sim list paint present renderer paint_wall present_wall": the main thread's work and the split in
# CPU ms per presented frame, the process's and the X server's CPU ms per frame, SDL's name of the
# renderer used, and painting and presenting in real time per presented frame.
run_one() {
    local err=$work/err.$RANDOM x0 x1
    x0=$(cpu_ticks "$xserver")
    if ! RUNESTACK_REPORT_FIRST_FRAME=1 "$@" >/dev/null 2>"$err"; then
        echo "window_run: $* failed:" >&2
        tail -n 5 "$err" | sed 's/^/  /' >&2
        return 1
    fi
    x1=$(cpu_ticks "$xserver")
    if ! grep -q '^frame stats:' "$err"; then
        echo "window_run: no figures from $*" >&2
        return 1
    fi
    awk -v xticks=$((x1 - x0)) -v hz="$hz" '
        /^frame stats:/ { frames = $3; fps = $8; presented = $10; pfps = $12; gsub(/[(\/s)]/, "", pfps) }
        /^frame time ms:/ { p50 = $5; p95 = $7; p99 = $9; max = $11; sub(/;/, "", max) }
        /^work ms:/ { missed = $11 }
        /^presented work ms:/ { pmissed = $12 }
        /^  (fixed steps|updates) / { sim += $(NF - 1) }
        /^  draw list / { list = $(NF - 1) }
        /^  painting / { paint = $(NF - 1); paintwall = $(NF - 2) }
        /^  presenting / { present = $(NF - 1); presentwall = $(NF - 2) }
        /^  work \(all but wait\)/ { workcpu = $8 }
        /^process cpu/ { proc = $NF }
        /^renderer: / && renderer == "" { renderer = $2 }
        END {
            if (pmissed == "") pmissed = missed  # a window that presents every frame
            if (workcpu == "") { workcpu = "-"; sim = list = paint = present = paintwall = presentwall = "-" }
            if (renderer == "") renderer = "?"
            printf "%s %s %s %s %s %s %s %s %s %s %s %.3f %s %s %s %s %s %s %s\n", fps, pfps, p50, p95, p99, max,
                   missed, pmissed, presented, workcpu, proc, xticks * 1000 / hz / frames, sim, list, paint, present,
                   renderer, paintwall, presentwall
        }' "$err"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
                                        else printf "%g\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "window_run: ${span} s a run, $runs runs each, medians; load average $(cut -d' ' -f1-3 /proc/loadavg)" \
    "(SDL_RENDER_BATCHING=${SDL_RENDER_BATCHING:-SDL default})"
for size in $sizes; do
    w=${size%x*} h=${size#*x}
    # The bot's game at this size: the same blocks, moves and clearings in every run.
    rec=$work/game-$size.replay
    mkdir -p "$work/rec-$size"
    "$game" --headless --autoplay --games 1 --seed 11 --screen "$size" --data-dir "$work/rec-$size" \
        --record "$rec" >/dev/null
    script=$work/script-$size.txt
    printf '60 measure\n%d quit\n' $((60 + span * 60)) >"$script"
    labels=() commands=()
    for r in ${RENDERERS:-software default}; do
        case $r in
        software) flag=--software-renderer ;;
        default) flag= ;;
        *)
            echo "window_run: RENDERERS takes 'software' and 'default', not '$r'" >&2
            exit 2
            ;;
        esac
        labels+=("game ($r)" "minimal window ($r)")
        commands+=("$game $flag --screen $size --replay $rec --input-script $script --frame-stats"
            "$minimal $flag --screen $size --seconds $span --frame-stats")
    done
    declare -A results=()
    for ((run = 1; run <= runs; run++)); do
        # Each round runs every configuration, so a busy moment on the machine spreads over all.
        for k in "${!labels[@]}"; do
            # shellcheck disable=SC2086  # the commands are words; no path here has spaces
            if line=$(run_one ${commands[$k]}); then
                results[$k]+="$line"$'\n'
                echo "  run $run $size ${labels[$k]}: $line (load $(cut -d' ' -f1 /proc/loadavg))" >&2
            fi
        done
    done
    echo
    echo "$size ($w x $h): frames a second (all, presented), frame times in ms, frames whose work took over"
    echo "  16.7 ms (all; presented ones / presented), CPU ms: the main thread's work and its split per presented"
    echo "  frame (sim = fixed steps + updates), the whole process and the X server per frame; and painting and"
    echo "  presenting in real time per presented frame (presenting waits for the X server's copy)"
    printf '  %-26s %6s %6s %6s %6s %6s %6s %7s %10s %6s %6s %6s | %6s %6s %6s %7s | %6s %7s\n' "" fps shown p50 \
        p95 p99 max missed "missed/" work proc X sim list paint present paint present
    printf '  %-26s %6s %6s %6s %6s %6s %6s %7s %10s %6s %6s %6s | %30s | %14s\n' "" "" "/s" "" "" "" "" "" shown \
        "" "" "" "CPU ms per presented frame" "real ms"
    for k in "${!labels[@]}"; do
        rows=${results[$k]:-}
        cols=()
        for c in 1 2 3 4 5 6 7 8 10 11 12 13 14 15 16 18 19; do
            if [ "$c" = 8 ]; then
                m=$(awk -v c=8 'NF && $c != "-" {print $c}' <<<"$rows" | median)
                n=$(awk 'NF && $8 != "-" {print $9}' <<<"$rows" | median)
                [ "$m" = - ] && cols+=("-") || cols+=("$m/$n")
                continue
            fi
            cols+=("$(awk -v c=$c 'NF && $c != "-" {print $c}' <<<"$rows" | median)")
        done
        count=$(grep -c . <<<"$rows" || true)
        renderer=$(awk 'NF {print $17}' <<<"$rows" | sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')
        printf '  %-26s %6s %6s %6s %6s %6s %6s %7s %10s %6s %6s %6s | %6s %6s %6s %7s | %6s %7s  %s, %s runs\n' \
            "${labels[$k]}" "${cols[@]}" "${renderer:--}" "$count"
    done
    unset results
done
