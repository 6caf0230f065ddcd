#!/usr/bin/env bash
# HTTP benchmark of the leaderboard server over loopback with keep-alive, run by hand:
#   bench/server/run-http-bench.sh [BUILD_DIR] [PLAYERS]
# Fills a board with PLAYERS made-up players (default 1,000,000), starts the server on it, and
# measures with wrk: top-list GETs, own-rank GETs and durable rank updates (POST) per second; then,
# in the same run and with the same connection count, redis-benchmark ZADD and ZREVRANK on a
# throw-away redis-server with appendfsync always (durable like the board) that holds as many
# players in its sorted set, and the same HTTP load against the server on that Redis. Updates are
# of random existing players, as real players send them, with updates of new players as a second
# figure. The disk's sync time changes from one minute to the next on a shared machine, and
# Redis's durable rate follows it: so updates at 64 connections are measured in turns, board,
# Redis, board, Redis, and each board round is set against the Redis round right after it; memory per player and ready time are
# printed, and own-rank latency while 64 connections keep updating (next to Redis ZREVRANK while 64
# clients keep adding, the same measure on the reference). Updates are
# measured at CONNECTIONS and again at UPDATE_CONNECTIONS (default 512). For each load it prints
# requests per second, p50, p99, the slowest answer and how many requests took longer than wrk's
# 2 s timeout ("stalls"), with the load average of the machine, which is shared: repeat runs and
# compare medians. Prints the server's memory after loading and after the run. Everything
# listens on 127.0.0.1 only and every load is bounded in time.
# Where the build knows owned ids, the first BOUND_PLAYERS players (default a million) are bound
# to their secrets, and updates that prove them are measured too, at 256 and 64 connections.
# Settings by variable: PORT and REDIS_PORT (default: any free one); SERVER_CPUS and LOAD_CPUS,
# lists for taskset, to keep the server (and Redis) and the load generators on cores of their own;
# KEEP_WORK=1 keeps the work folder (logs, boards, events) for a look afterwards;
# NO_BUILD=1 to measure a build as it is (an older release's, say: run this script from the
# newer tree against the older build folder).
# Where the build replays progress, verified battle uploads are measured too: PROGRESS_PLAYERS
# bound players (default 16,000, spread over the bound ones) each send PROGRESS_EVENTS real
# battles (default 10, made and checked beforehand by lb-progress-events with the server's own
# replay), the first round to warm up, the rest at 64 connections on a board restarted with
# --scores verified whose other players all hold a verified progress too (a rate is only sound
# while no thread "ran out of events": give more events); then single own-rank and top-list
# reads (lb-paced-reads and the server's own timing) beside 64 connections of verified uploads by
# as many other players (other ones for each of the two reads). VERIFIED_ONLY=1 measures only that (no Redis, no rank
# updates), for a quicker run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-$root/build/bench-server}"
players="${2:-1000000}"
duration="${DURATION:-10s}"
connections="${CONNECTIONS:-256}"
wrk_threads="${WRK_THREADS:-4}"
update_connections="${UPDATE_CONNECTIONS:-512}"
# shellcheck source=bench-settings.sh
. "$root/bench/server/bench-settings.sh"
bench_build duelhall-leaderboard lb-populate lb-paced-reads
if [ "${NO_BUILD:-0}" != 1 ]; then
    cmake --build "$build" -j "$(nproc)" --target lb-progress-events >/dev/null 2>&1 || true
fi
server_bin="$build/server/duelhall-leaderboard"
populate_bin="$build/bench/server/lb-populate"
paced_bin="$build/bench/server/lb-paced-reads"
progress_bin="$build/bench/server/lb-progress-events"
bound=0
if ("$populate_bin" 2>&1 || true) | grep -q BOUND; then
    bound="${BOUND_PLAYERS:-1000000}"
    [ "$bound" -gt "$players" ] && bound="$players"
fi
verified=0
[ -x "$progress_bin" ] && [ "$bound" -gt 0 ] && verified=1
verified_only="${VERIFIED_ONLY:-0}"
[ "$verified" = 1 ] || verified_only=0
progress_players="${PROGRESS_PLAYERS:-16000}"
progress_events="${PROGRESS_EVENTS:-10}"
beside_players="$progress_players"
beside_events=8

work="$(mktemp -d /tmp/dh-lb-http-bench.XXXXXX)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "${KEEP_WORK:-0}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT

elapsed() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'; }
rss_mib() { awk '/VmRSS/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }
peak_mib() { awk '/VmHWM/ {printf "%.1f", $2/1024}' "/proc/$1/status"; }
wait_ready() {
    for _ in $(seq 1 600); do
        grep -q "ready on" "$1" && return 0
        sleep 0.1
    done
    echo "server did not start:" >&2; cat "$1" >&2; return 1
}
wrk_rate() { awk '/Requests\/sec/ {print $2}'; }
wrk_p50() { awk '/ 50%/ {print $2}'; }
wrk_p99() { awk '/ 99%/ {print $2}'; }
wrk_max() { awk '$1 == "Latency" && NF >= 4 {print $4; exit}'; }
wrk_stalls() { awk '/Socket errors/ {for (i = 1; i <= NF; ++i) if ($i == "timeout") {print $(i + 1); found = 1}} END {if (!found) print 0}'; }
load_average() { cut -d' ' -f1 /proc/loadavg; }
redis_rate() {  # redis_rate ARGS...: requests per second of one quiet redis-benchmark run
    "${on_load[@]}" redis-benchmark -p "$redis_port" -q "$@" | tr '\r' '\n' |
        sed -n 's/.*: \([0-9.]*\) requests per second.*/\1/p' | tail -1
}

start_server() {  # start_server LOG ARGS...
    local log="$1"; shift
    # The limit on new players for all addresses is set by its variable: older builds, run with
    # this script to compare, do not know its flag and leave the variable alone.
    # So are what a board ranks (the rank updates below are measured on a reported board) and
    # the progress limit.
    DUELHALL_LB_RATE_LIMIT_NEW_IDS_TOTAL=0 DUELHALL_LB_SCORES=reported DUELHALL_LB_RATE_LIMIT_PROGRESS=0 \
    "${on_server[@]}" "$server_bin" "$@" --rate-limit-id 0 --rate-limit-address 0 --rate-limit-new-ids 0 --score-jump-check off \
        --max-connections-per-address 100000 --threads 512 --log-level info \
        2>"$log" &
    server_pid=$!
    pids+=("$server_pid")
    wait_ready "$log"
    server_port=$(sed -n 's/.*ready on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$log" | head -1)
}

run_wrk() {  # run_wrk NAME URL [LUA [CONNECTIONS [secret]]]
    local name="$1" url="$2" script="${3:-}" conns="${4:-$connections}"
    local out="$work/wrk-$name.txt"
    local load
    load=$(load_average)
    if [ -n "$script" ]; then
        "${on_load[@]}" wrk -t "$wrk_threads" -c "$conns" -d "$duration" --latency -s "$script" "$url" -- \
            "$players" "$bound" ${5:-} >"$out"
    else
        "${on_load[@]}" wrk -t "$wrk_threads" -c "$conns" -d "$duration" --latency "$url" >"$out"
    fi
    if grep -q "Non-2xx" "$out"; then
        echo "wrk $name: some answers were not 2xx:" >&2; cat "$out" >&2; exit 1
    fi
    printf '%s %s %s %s %s %s %s %s\n' "$name" "$(wrk_rate <"$out")" "$(wrk_p99 <"$out")" \
        "$(wrk_p50 <"$out")" "$(wrk_max <"$out")" "$(wrk_stalls <"$out")" "$conns" "$load"
}

start_empty=$(date +%s.%N)
start_server "$work/empty.log" --listen "127.0.0.1:$listen_port" --data-dir "$work/empty"
empty_rss=$(rss_mib "$server_pid")
kill "$server_pid"; wait "$server_pid" || true

if [ "$verified_only" != 1 ]; then
redis_port="${REDIS_PORT:-$((20000 + RANDOM % 30000))}"
while [ -z "${REDIS_PORT:-}" ] && redis-cli -p "$redis_port" ping >/dev/null 2>&1; do
    redis_port=$((20000 + RANDOM % 30000))
done
mkdir -p "$work/redis"
# Filled without syncing, then durable like the embedded store: every write is in the append-only
# file before the answer. No rewrite of that file forks Redis in the middle of a measure.
"${on_server[@]}" redis-server --port "$redis_port" --bind 127.0.0.1 --save "" --appendonly yes --appendfsync no \
    --auto-aof-rewrite-percentage 0 --dir "$work/redis" --daemonize no >"$work/redis.log" 2>&1 &
pids+=("$!")
for _ in $(seq 1 100); do redis-cli -p "$redis_port" ping >/dev/null 2>&1 && break; sleep 0.1; done
# The same players as the board, under the names redis-benchmark's __rand_int__ makes (12 digits),
# a thousand to a ZADD; filled beside the board.
awk -v n="$players" -v per=1000 'BEGIN {
    for (i = 0; i < n; i += per) {
        k = (n - i < per) ? n - i : per
        printf "*%d\r\n$4\r\nZADD\r\n$11\r\nbench:board\r\n", 2 + 2 * k
        for (j = i; j < i + k; ++j) {
            m = sprintf("member:%012d", j); s = sprintf("%d", (j * 7919) % 1000000)
            printf "$%d\r\n%s\r\n$%d\r\n%s\r\n", length(s), s, length(m), m
        }
    }
}' | redis-cli -p "$redis_port" --pipe >"$work/redis-fill.log" 2>&1 &
redis_fill=$!
fi

progress_from=0
if [ "$verified" = 1 ]; then
    # Spread over the bound players; those after them all get a verified progress of their own.
    stride=$((bound / (progress_players + 2 * beside_players)))
    progress_from=$(((progress_players + 2 * beside_players) * stride))
    echo "== making $progress_events battles for each of $progress_players players and $beside_events for" \
        "2 x $beside_players more, each checked by the server's replay"
    start_events=$(date +%s.%N)
    mkdir -p "$work/events-a" "$work/events-b" "$work/events-c"
    "$progress_bin" "$work/events-a" "$progress_players" "$progress_events" "$stride" "$(nproc)" 0
    "$progress_bin" "$work/events-b" "$beside_players" "$beside_events" "$stride" "$(nproc)" \
        $((progress_players * stride))
    "$progress_bin" "$work/events-c" "$beside_players" "$beside_events" "$stride" "$(nproc)" \
        $(((progress_players + beside_players) * stride))
    echo "made in $(elapsed "$start_events") s: $(wc -c <"$work/events-a/events.txt") bytes of request bodies," \
        "a player's verified progress after $progress_events battles is $(wc -c <"$work/events-a/progress.txt") bytes"
fi

echo "== filling a board with $players players, $bound of them bound to a secret (and Redis beside it)"
start_fill=$(date +%s.%N)
if [ "$verified" = 1 ]; then
    "$populate_bin" "$work/data" "$players" "$bound" "$work/events-a/progress.txt" "$progress_from"
elif [ "$bound" -gt 0 ]; then
    "$populate_bin" "$work/data" "$players" "$bound"
else
    "$populate_bin" "$work/data" "$players"
fi
echo "filled in $(elapsed "$start_fill") s"
if [ "$verified_only" != 1 ]; then
    wait "$redis_fill" || { echo "filling Redis failed:" >&2; cat "$work/redis-fill.log" >&2; exit 1; }
    echo "Redis holds $(redis-cli -p "$redis_port" zcard bench:board) players after $(elapsed "$start_fill") s"
    redis-cli -p "$redis_port" config set appendfsync always >/dev/null
fi
# The ready time is a restart's, on a board at rest: not one racing the kernel's write-back of
# the freshly filled files.
sync

start_load=$(date +%s.%N)
start_server "$work/server.log" --listen "127.0.0.1:$listen_port" --data-dir "$work/data"
loaded_rss=$(rss_mib "$server_pid")
echo "server ready in $(elapsed "$start_load") s; RSS after load: $loaded_rss MiB (empty server: $empty_rss MiB," \
    "$(awk -v a="$loaded_rss" -v b="$empty_rss" -v n="$players" 'BEGIN {printf "%.0f", (a - b) * 1048576 / n}') bytes a player)"
base="http://127.0.0.1:$server_port"
results="$work/results.txt"

# Verified battle uploads on the same board, restarted as a verified one.
read_buckets() {  # reads the server answered within 1 ms, within 2 ms, and in all, since it started
    curl -s "$base/metrics" | awk -F'[{}" ]+' '$1 == "duelhall_read_seconds_bucket" {
        if ($3 == "0.001") a = $4; if ($3 == "0.002") b = $4; if ($3 == "+Inf") c = $4 } END { print a, b, c }'
}
progress_wrk() {  # progress_wrk NAME BODIES SECONDS [--latency]: verified uploads at 64 connections
    local out="$work/wrk-$1.txt"
    "${on_load[@]}" wrk -t "$wrk_threads" -c 64 -d "$3s" ${4:-} -s "$root/bench/server/post-progress.lua" "$base" -- \
        "$2" "$wrk_threads" >"$out"
    if grep -q "Non-2xx" "$out" || ! grep -q "progress: [0-9]* accepted, 0 other," "$out"; then
        echo "wrk $1: some events were not accepted:" >&2; cat "$out" >&2; exit 1
    fi
    echo "$out"
}
rounds() {  # rounds FILE PLAYERS FIRST LAST: the lines of rounds FIRST to LAST (from 1)
    sed -n "$((($3 - 1) * $2 + 1)),$(($4 * $2))p" "$1"
}
verified_rounds() {
    kill "$server_pid"; wait "$server_pid" || true
    start_server "$work/server-verified.log" --listen "127.0.0.1:$listen_port" --data-dir "$work/data" \
        --scores verified
    base="http://127.0.0.1:$server_port"
    echo "== verified battle uploads of existing players ($(cat /proc/"$server_pid"/task/*/comm 2>/dev/null | grep -c lb-replay) replay threads)"
    rounds "$work/events-a/events.txt" "$progress_players" 1 1 >"$work/warm-a.txt"
    rounds "$work/events-a/events.txt" "$progress_players" 2 "$progress_events" >"$work/measure-a.txt"
    rounds "$work/events-b/events.txt" "$beside_players" 1 1 >"$work/warm-b.txt"
    rounds "$work/events-c/events.txt" "$beside_players" 1 1 >>"$work/warm-b.txt"
    rounds "$work/events-b/events.txt" "$beside_players" 2 "$beside_events" >"$work/beside-ownrank.txt"
    rounds "$work/events-c/events.txt" "$beside_players" 2 "$beside_events" >"$work/beside-toplist.txt"
    # Their first battles bind nothing new (the players are bound) but make their progress.
    progress_wrk warm-a "$work/warm-a.txt" 5 >/dev/null
    progress_wrk warm-b "$work/warm-b.txt" 5 >/dev/null
    local load out
    load=$(load_average)
    out=$(progress_wrk verified-64 "$work/measure-a.txt" "${duration%s}" --latency)
    printf '%s %s %s %s %s %s %s %s\n' verified-64 "$(wrk_rate <"$out")" "$(wrk_p99 <"$out")" \
        "$(wrk_p50 <"$out")" "$(wrk_max <"$out")" "$(wrk_stalls <"$out")" 64 "$load" | tee -a "$results"
    grep "progress:" "$out" | sed 's/^/verified-64 /' | tee -a "$results"
    curl -s "$base/metrics" | awk '$1 == "duelhall_replay_seconds_sum" {s = $2} $1 == "duelhall_replay_seconds_count" {c = $2}
        END { if (c > 0) printf "verified replays so far: %d, %.3f ms each on a replay thread\n", c, 1000 * s / c }' |
        tee -a "$results"
    for round in "ownrank /inapp/getrank.php?id=16000000001000" "toplist /inapp/toplist.php"; do
        read -r name path <<<"$round"
        read -r within1_before within2_before reads_before < <(read_buckets)
        "${on_load[@]}" wrk -t "$wrk_threads" -c 64 -d "$((${duration%s} + 2))s" \
            -s "$root/bench/server/post-progress.lua" "$base" -- "$work/beside-$name.txt" "$wrk_threads" \
            >"$work/wrk-beside-$name.txt" &
        local updater=$!
        sleep 1
        echo "paced-reads ${path%%\?*} beside 64 uploading verified battles:" \
            "$("${on_load[@]}" "$paced_bin" "$server_port" "$path" "${duration%s}")" | tee -a "$results"
        wait "$updater" || true
        read -r within1_after within2_after reads_after < <(read_buckets)
        echo "server-timed reads beside verified uploads ($name, paced): $((reads_after - reads_before)) reads," \
            "$((reads_after - reads_before - within1_after + within1_before)) over 1 ms," \
            "$((reads_after - reads_before - within2_after + within2_before)) over 2 ms;" \
            "the uploads beside: $(grep 'progress:' "$work/wrk-beside-$name.txt")" | tee -a "$results"
    done
    echo "verified server RSS after the run: $(rss_mib "$server_pid") MiB (peak $(peak_mib "$server_pid") MiB);" \
        "progress.db $(stat -c %s "$work/data/progress.db") bytes" | tee -a "$results"
}
if [ "$verified_only" = 1 ]; then
    verified_rounds
    kill "$server_pid"; wait "$server_pid" || true
    echo
    echo "== summary ($players players, verified uploads at 64 connections, $duration, $(nproc) cores," \
        "load average now $(load_average))"
    awk '$1 == "verified-64" && NF == 8 {
            printf "%-15s %10.0f req/s  c %-4s p50 %-8s p99 %-8s max %-8s stalls>2s %-4s load %-6s\n",
                $1, $2, $7, $4, $3, $5, $6, $8 }
        $1 == "verified-64" && NF != 8 || $1 == "paced-reads" || $1 == "server-timed" || $1 == "verified" { print }' \
        "$results"
    exit 0
fi
run_wrk toplist "$base/inapp/toplist.php" | tee -a "$results"
run_wrk ownrank "$base/inapp/getrank.php?id=16000000001000" | tee -a "$results"
# Real players update their own record: random existing players first, new players second.
run_wrk update "$base" "$root/bench/server/post-update-existing.lua" | tee -a "$results"
redis_zadd64() {  # about as long as a board round at Redis's durable rate
    redis_rate -c 64 -n 250000 -r "$players" ZADD bench:board __rand_int__ member:__rand_int__
}
run_wrk update-64 "$base" "$root/bench/server/post-update-existing.lua" 64 | tee -a "$results"
echo "ZADD-64 $(redis_zadd64)" | tee -a "$results"
run_wrk update-64-again "$base" "$root/bench/server/post-update-existing.lua" 64 | tee -a "$results"
echo "ZADD-64-again $(redis_zadd64)" | tee -a "$results"
run_wrk "update-$update_connections" "$base" "$root/bench/server/post-update-existing.lua" "$update_connections" |
    tee -a "$results"
run_wrk update-new "$base" "$root/bench/server/post-update.lua" | tee -a "$results"
if [ "$bound" -gt 0 ]; then
    # Players proving their secret: the first round also fills the server's memory of verifiers.
    run_wrk update-secret "$base" "$root/bench/server/post-update-existing.lua" "$connections" secret |
        tee -a "$results"
    run_wrk update-secret-64 "$base" "$root/bench/server/post-update-existing.lua" 64 secret |
        tee -a "$results"
fi
# Single reads while updates run: own-rank latency with 64 updating connections beside it.
read -r within1_before within2_before reads_before < <(read_buckets)
"${on_load[@]}" wrk -t 2 -c 64 -d "$duration" -s "$root/bench/server/post-update-existing.lua" "$base" -- \
    "$players" "$bound" >/dev/null &
updater=$!
run_wrk ownrank-under-updates "$base/inapp/getrank.php?id=16000000001000" "" 8 | tee -a "$results"
wait "$updater" || true
# The same reads timed inside the server, from reading the request to the answer being ready:
# what the client sees beyond that is the network, the scheduler and the client itself.
read -r within1_after within2_after reads_after < <(read_buckets)
echo "server-timed own-rank reads beside the updates: $((reads_after - reads_before)) reads," \
    "$((reads_after - reads_before - within1_after + within1_before)) over 1 ms," \
    "$((reads_after - reads_before - within2_after + within2_before)) over 2 ms" | tee -a "$results"
# Single reads as a player makes them, one a millisecond on one connection, beside 64 updating
# connections: wrk's eight connections above keep the server and themselves busy all the time.
# With owned ids, once more beside updates that prove their secrets.
paced_rounds=("/inapp/getrank.php?id=16000000001000" "/inapp/toplist.php")
[ "$bound" -gt 0 ] && paced_rounds+=("/inapp/getrank.php?id=16000000001000 secret" "/inapp/toplist.php secret")
for round in "${paced_rounds[@]}"; do
    read -r path with <<<"$round"
    "${on_load[@]}" wrk -t 2 -c 64 -d "$((${duration%s} + 2))s" -s "$root/bench/server/post-update-existing.lua" \
        "$base" -- "$players" "$bound" ${with:-} >/dev/null &
    updater=$!
    sleep 1
    echo "paced-reads ${path%%\?*} beside 64 updating${with:+ with secrets}:" \
        "$("${on_load[@]}" "$paced_bin" "$server_port" "$path" "${duration%s}")" | tee -a "$results"
    wait "$updater" || true
done
echo "after the run: WAL $(stat -c %s "$work/data/board.db-wal" 2>/dev/null || echo 0) bytes," \
    "upload log files $(cd "$work/data" && stat -c '%n %s' uploads.*.log | tr '\n' ' ')"
echo "embedded server RSS after the run: $(rss_mib "$server_pid") MiB (peak $(peak_mib "$server_pid") MiB)"
[ "$verified" = 1 ] && verified_rounds
kill "$server_pid"; wait "$server_pid" || true

echo "== redis-benchmark, $connections clients, no pipelining, $players players"
zadd=$(redis_rate -c "$connections" -n 500000 -r "$players" ZADD bench:board __rand_int__ member:__rand_int__)
zrevrank=$(redis_rate -c "$connections" -n 2000000 -r "$players" ZREVRANK bench:board member:__rand_int__)
# The same read-beside-writes measure on Redis: 8 clients asking ZREVRANK while 64 keep adding.
"${on_load[@]}" redis-benchmark -p "$redis_port" -c 64 -n 400000 -r "$players" -q \
    ZADD bench:board __rand_int__ member:__rand_int__ >/dev/null 2>&1 &
redis_updater=$!
sleep 1
zrevrank_under=$("${on_load[@]}" redis-benchmark -p "$redis_port" -c 8 -n 200000 -r "$players" \
    ZREVRANK bench:board member:__rand_int__ 2>/dev/null | tr '\r' '\n' |
    awk '/latency summary/ {getline; getline; print "p99 " $5 "ms max " $6 "ms"; exit}')
wait "$redis_updater" || true
echo "ZADD $zadd" | tee -a "$results"
echo "ZREVRANK $zrevrank" | tee -a "$results"
echo "ZREVRANK-under-ZADD $zrevrank_under" | tee -a "$results"
redis-cli -p "$redis_port" flushall >/dev/null

start_server "$work/server-redis.log" --listen "127.0.0.1:$listen_port" --store "redis://127.0.0.1:$redis_port"
base="http://127.0.0.1:$server_port"
# Seed the shared board so that the top list has rows to send.
"${on_load[@]}" wrk -t 2 -c 16 -d 2s -s "$root/bench/server/post-update.lua" "$base" >/dev/null
run_wrk redis-toplist "$base/inapp/toplist.php" | tee -a "$results"
run_wrk redis-ownrank "$base/inapp/getrank.php?id=16000000001000" | tee -a "$results"
run_wrk redis-update "$base" "$root/bench/server/post-update.lua" | tee -a "$results"

echo
echo "== summary ($players players, $connections connections, $duration each, $(nproc) cores," \
    "load average now $(load_average), server on cores ${SERVER_CPUS:-any}, load on ${LOAD_CPUS:-any})"
# Read twice: the Redis rounds each board round is set against come after it in the file.
awk -v zadd="$zadd" -v zrevrank="$zrevrank" '
    NR == FNR { if ($1 == "ZADD-64" || $1 == "ZADD-64-again") ref64[$1] = $2; next }
    $1 ~ /^(toplist|ownrank|update)/ || $1 ~ /^redis-/ {
        read = ($1 ~ /^(redis-)?(toplist|ownrank)/)
        round = ($1 == "update-64") ? "ZADD-64" : ($1 == "update-64-again") ? "ZADD-64-again" : ""
        ref = read ? zrevrank : round != "" ? ref64[round] : zadd
        refname = read ? "ZREVRANK" : round != "" ? "ZADD (64 clients, the round right after)" : "ZADD"
        printf "%-15s %10.0f req/s  c %-4s p50 %-8s p99 %-8s max %-8s stalls>2s %-4s load %-6s = %.2f x redis-benchmark %s\n",
            $1, $2, $7, $4, $3, $5, $6, $8, $2 / ref, refname
    }
    $1 == "ZADD" || $1 ~ /^ZADD-64/ || $1 == "ZREVRANK" { printf "%-15s %10.0f req/s\n", $1, $2 }
    $1 == "ZREVRANK-under-ZADD" { print "ZREVRANK, 8 clients beside 64 adding: " $2 " " $3 " " $4 " " $5 }
    $1 == "server-timed" || $1 == "paced-reads" || $1 == "verified-64" || $1 == "verified" { print }
' "$results" "$results"
