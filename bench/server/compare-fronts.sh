#!/usr/bin/env bash
# Old and new server side by side in one run, over loopback with keep-alive, run by hand:
#   bench/server/compare-fronts.sh OLD_SERVER_BIN [BUILD_DIR] [PLAYERS]
# OLD_SERVER_BIN is an earlier build of duelhall-leaderboard (e.g. from a worktree of an older
# commit). Both get a board of PLAYERS made-up players (default 100,000) on the embedded store and
# the same loads, one server at a time, alternating, ROUNDS times (default 2): top-list and
# own-rank reads, durable updates of random existing players (also at 64 connections) and durable
# updates of new players, each at CONNECTIONS (default 256) for DURATION (default 10s). Prints
# requests per second and p99 per load and server, median over the rounds. On a shared machine
# many short rounds tell more than a few long ones. SERVER_CPUS and LOAD_CPUS (lists for taskset)
# keep the servers and wrk on cores of their own, PORT fixes the port, NO_BUILD=1 takes BUILD_DIR
# as it is. Everything listens on 127.0.0.1 and is bounded in time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
old_bin="${1:?usage: compare-fronts.sh OLD_SERVER_BIN [BUILD_DIR] [PLAYERS]}"
build="${2:-$root/build/bench-server}"
players="${3:-100000}"
duration="${DURATION:-10s}"
connections="${CONNECTIONS:-256}"
rounds="${ROUNDS:-2}"
wrk_threads="${WRK_THREADS:-4}"
# shellcheck source=bench-settings.sh
. "$root/bench/server/bench-settings.sh"
bench_build duelhall-leaderboard lb-populate
new_bin="$build/server/duelhall-leaderboard"
populate_bin="$build/bench/server/lb-populate"

work="$(mktemp -d /tmp/dh-lb-compare.XXXXXX)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$populate_bin" "$work/board" "$players"

start_server() {  # start_server NAME BIN EXTRA...
    local name="$1" bin="$2"; shift 2
    rm -rf "$work/data-$name"; cp -r "$work/board" "$work/data-$name"
    if [ "$name" = old ] && [ -f "$work/data-$name/board.db" ]; then
        # The release before this folder format keeps its table under the old name (SERVER.md,
        # "Upgrading and downgrading"); the board was stopped cleanly, so the table holds it all.
        rm -f "$work/data-$name/leaderboard.db" "$work/data-$name"/uploads.*.log
        mv "$work/data-$name/board.db" "$work/data-$name/leaderboard.db"
    fi
    # The limit on new players for all addresses by its variable, which older builds leave alone.
    DUELHALL_LB_RATE_LIMIT_NEW_IDS_TOTAL=0 "${on_server[@]}" "$bin" --listen "127.0.0.1:$listen_port" --data-dir "$work/data-$name" --rate-limit-id 0 --rate-limit-address 0 \
        --threads 512 "$@" 2>"$work/$name.log" &
    server_pid=$!
    for _ in $(seq 1 600); do grep -q "ready on" "$work/$name.log" && break; sleep 0.1; done
    port=$(sed -n 's/.*ready on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/$name.log" | head -1)
    [ -n "$port" ] || { cat "$work/$name.log" >&2; exit 1; }
}

run() {  # run SERVER LOAD CONNECTIONS URL [LUA ARGS]
    local server="$1" load="$2" conns="$3" url="$4"; shift 4
    local out="$work/out.txt"
    if [ $# -gt 0 ]; then
        "${on_load[@]}" wrk -t "$wrk_threads" -c "$conns" -d "$duration" --latency -s "$1" "$url" -- "${@:2}" >"$out"
    else
        "${on_load[@]}" wrk -t "$wrk_threads" -c "$conns" -d "$duration" --latency "$url" >"$out"
    fi
    if grep -q "Non-2xx" "$out"; then echo "$server $load: answers that were not 2xx" >&2; cat "$out" >&2; exit 1; fi
    echo "$server $load $(awk '/Requests\/sec/ {print $2}' "$out") $(awk '/ 99%/ {print $2}' "$out")" >>"$work/results"
}

for round in $(seq 1 "$rounds"); do
    for server in old new; do
        bin="$old_bin"; extra=(--score-jump-check off --rate-limit-new-ids 0 --max-connections-per-address 100000)
        [ "$server" = new ] && bin="$new_bin"
        start_server "$server" "$bin" "${extra[@]}"
        base="http://127.0.0.1:$port"
        run "$server" toplist "$connections" "$base/inapp/toplist.php"
        run "$server" ownrank "$connections" "$base/inapp/getrank.php?id=16000000001000"
        run "$server" update-existing "$connections" "$base" "$root/bench/server/post-update-existing.lua" "$players"
        run "$server" update-64 64 "$base" "$root/bench/server/post-update-existing.lua" "$players"
        run "$server" update-new "$connections" "$base" "$root/bench/server/post-update.lua"
        kill "$server_pid"; wait "$server_pid" || true; server_pid=""
    done
done

echo "== $players players, $connections connections, $duration per load, $rounds rounds, $(nproc) cores," \
    "load average $(cut -d' ' -f1 /proc/loadavg), servers on cores ${SERVER_CPUS:-any}, load on ${LOAD_CPUS:-any}"
printf '%-16s %14s %10s %14s %10s %8s\n' load "old req/s" "old p99" "new req/s" "new p99" "new/old"
for load in toplist ownrank update-existing update-64 update-new; do
    median() { grep "^$1 $load " "$work/results" | awk '{print $3}' | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
    p99() { grep "^$1 $load " "$work/results" | awk '{print $4}' | tr '\n' ' '; }
    o=$(median old); n=$(median new)
    printf '%-16s %14.0f %10s %14.0f %10s %8.2f\n' "$load" "$o" "$(p99 old)" "$n" "$(p99 new)" \
        "$(awk -v a="$n" -v b="$o" 'BEGIN {print a / b}')"
done
