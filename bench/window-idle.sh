#!/usr/bin/env bash
# What the real windowed game costs the machine: runs it under Xvfb for some seconds on one scene
# with each renderer and reports the processor share of one core, wake-ups per second (context
# switches of all its threads), frames run / drawn / presented per second and the peak resident
# memory (MiB, and MB = 10^6 bytes; in a run of more than a minute also the peak of its first
# minute), from the kernel's high-water mark and from sampling. A benchmark to run by hand, never
# a test.
#
#   bench/window-idle.sh [--game PATH] [--seconds N] [--scene menu|battle|attract|all]
#                        [--renderer software|gpu|all] [--display :N]
#
# The first two seconds (start-up, first pictures) are left out of the processor and wake-up
# figures; the frame figures come from the game's own count over the whole run, which it writes
# to its log when it exits.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="$root/build/rel/app/duelhall"
seconds=20
scenes="menu battle attract"
renderers="software gpu"
display=":12"
while [ $# -gt 0 ]; do
    case "$1" in
        --game) game="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --scene) [ "$2" = all ] || scenes="$2"; shift 2 ;;
        --renderer) [ "$2" = all ] || renderers="$2"; shift 2 ;;
        --display) display="$2"; shift 2 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done
[ -x "$game" ] || { echo "no game at $game (build it, or give --game)" >&2; exit 2; }
warmup=2

xvfb_pid=""
game_pid=""
work="$(mktemp -d)"
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    DISPLAY="$display" xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

ticks="$(getconf CLK_TCK)"
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
switches() {
    cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {s += $2} END {print s + 0}'
}

# The kernel's high-water mark misses a peak that was handed back with madvise (as a heap trim
# does), so resident memory is also sampled ten times a second from the start. Writes the highest
# seen and the highest seen in the first minute.
sample_rss() {
    local pid="$1" out="$2" max=0 first=0 started=$SECONDS rss
    while rss="$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null)" && [ -n "$rss" ]; do
        [ "$rss" -gt "$max" ] && max="$rss"
        [ $((SECONDS - started)) -lt 60 ] && first="$max"
        echo "$max $first" >"$out.new" && mv "$out.new" "$out"
        sleep 0.1
    done
}

printf '%-8s %-9s %7s %9s %7s %7s %9s %9s %8s %10s\n' scene renderer "cpu%" "wakeups/s" "run/s" "drawn/s" presented/s "peakMiB" "peakMB" "1stMinMiB"
for scene in $scenes; do
    case "$scene" in
        menu) args=() ;;
        battle) args=(--scene GameScene --autoplay) ;;
        attract) args=(--autoplay) ;;
        *) echo "unknown scene $scene" >&2; exit 2 ;;
    esac
    for renderer in $renderers; do
        data="$work/$scene-$renderer"
        mkdir -p "$data"
        renderer_args=()
        # A game without the option draws with its only renderer; the column then says "only".
        if "$game" --help 2>/dev/null | grep -q -- --renderer; then
            renderer_args=(--renderer "$renderer")
        else
            renderer="only"
        fi
        DISPLAY="$display" SDL_AUDIODRIVER=dummy "$game" --data-dir "$data" --seed 1 --system-language en --leaderboard http://127.0.0.1:9 \
            "${renderer_args[@]}" "${args[@]}" >/dev/null 2>&1 &
        game_pid=$!
        sample_rss "$game_pid" "$data/rss" &
        sampler_pid=$!
        sleep "$warmup"
        t0="$(cpu_ticks "$game_pid")"
        s0="$(switches "$game_pid")"
        start="$(date +%s.%N)"
        # A run longer than a minute also tells the first minute's peak, to compare the end with.
        first=""
        if [[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 60 ]; then
            sleep $((60 - warmup))
            first="$(awk '/^VmHWM/ {print $2}' "/proc/$game_pid/status")"
            sleep $((seconds - 60 + warmup))
        else
            sleep "$seconds"
        fi
        t1="$(cpu_ticks "$game_pid")"
        s1="$(switches "$game_pid")"
        end="$(date +%s.%N)"
        peak="$(awk '/^VmHWM/ {print $2}' "/proc/$game_pid/status")"
        kill -TERM "$game_pid"
        wait "$game_pid" 2>/dev/null || true
        game_pid=""
        wait "$sampler_pid" 2>/dev/null || true
        read -r sampled sampled_first <"$data/rss" || sampled=0 sampled_first=0
        [ "$sampled" -gt "$peak" ] && peak="$sampled"
        [ -n "$first" ] && [ "$sampled_first" -gt "$first" ] && first="$sampled_first"
        stats="$(grep -h 'frame stats' "$data"/*.log 2>/dev/null | tail -1 || true)"
        awk -v t0="$t0" -v t1="$t1" -v s0="$s0" -v s1="$s1" -v a="$start" -v b="$end" -v hz="$ticks" \
            -v peak="$peak" -v first="$first" -v scene="$scene" -v renderer="$renderer" -v stats="$stats" 'BEGIN {
            wall = b - a
            run = "-"; drawn = "-"; shown = "-"
            # "frame stats: S s, R run, D drawn, P presented"
            if (match(stats, /frame stats: [0-9.]+ s, [0-9]+ run, [0-9]+ drawn, [0-9]+ presented/)) {
                split(substr(stats, RSTART, RLENGTH), f, /[ ,]+/)
                run = sprintf("%.1f", f[5] / f[3]); drawn = sprintf("%.1f", f[7] / f[3]); shown = sprintf("%.1f", f[9] / f[3])
            }
            printf "%-8s %-9s %7.1f %9.0f %7s %7s %9s %9.1f %8.1f %10s\n", scene, renderer, 100 * (t1 - t0) / hz / wall,
                (s1 - s0) / wall, run, drawn, shown, peak / 1024, peak * 1024 / 1e6,
                first == "" ? "-" : sprintf("%.1f", first / 1024)
        }'
        [ "$renderer" = only ] && break
    done
done
