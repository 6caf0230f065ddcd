#!/usr/bin/env bash
# The embedded store on a small disk of its own (a tmpfs, so this needs root), run by hand:
#   bench/server/full-disk.sh SERVER_BINARY
# 1. A start after a crash on a full disk: uploads, SIGKILL with the log unfolded, the disk filled,
#    then a start: does it get ready, serve reads, and what do uploads and /healthz answer?
# 2. 83 MiB freed: do uploads pass, do folds succeed (the failure counter), does /healthz settle?
# 3. A crash loop: 8 starts each killed 0.3 s after the ready line: how much does the folder grow?
# Everything listens on 127.0.0.1 and every load is bounded in time.
set -uo pipefail
bin="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
mnt="$(mktemp -d /tmp/dh-full-disk.XXXXXX)"
mount -t tmpfs -o size=300m tmpfs "$mnt" || { echo "needs root (mount -t tmpfs)"; exit 2; }
pid=""
cleanup() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; sleep 0.2; umount "$mnt"; rmdir "$mnt"; }
trap cleanup EXIT
data="$mnt/data"
log="$mnt/../dh-full-disk-$$.log"

start() {  # start [extra args]; sets pid and port (empty when it did not get ready)
    : >"$log"
    DUELHALL_LB_RATE_LIMIT_NEW_IDS_TOTAL=0 "$bin" --listen 127.0.0.1:0 --data-dir "$data" --rate-limit-id 0 --rate-limit-address 0 \
        --rate-limit-new-ids 0 2>>"$log" &
    pid=$!
    port=""
    for _ in $(seq 200); do
        port=$(grep -o 'ready on http://127.0.0.1:[0-9]*' "$log" | grep -o '[0-9]*$')
        [ -n "$port" ] && return
        kill -0 "$pid" 2>/dev/null || { pid=""; return; }
        sleep 0.05
    done
}
status() { curl -s -o /dev/null -w '%{http_code}' --max-time 10 "$@"; }
upload() { status -X POST --data "RankField=id%3D$1%26username%3Dp%26score%3D$2%26profileImageNumber%3D1" \
    "http://127.0.0.1:$port/inapp/updatedb.php"; }
free_kib() { df --output=avail -k "$mnt" | tail -1 | tr -d ' '; }
folder_mib() { du -sm "$data" | cut -f1; }

echo "== 1. start after a crash on a full disk"
start
wrk -t2 -c32 -d4s -s "$here/post-update.lua" "http://127.0.0.1:$port" | grep -E "Requests/sec" | sed 's/^/   uploads: /'
for i in $(seq 1 50); do upload "$((5550000 + i))" "$i" >/dev/null; done
kill -9 "$pid"; wait "$pid" 2>/dev/null; pid=""
echo "   killed with the log unfolded; folder $(folder_mib) MiB"
dd if=/dev/zero of="$mnt/filler" bs=1M 2>/dev/null
echo "   disk filled: $(free_kib) KiB free"
start
if [ -z "$port" ]; then
    echo "   did NOT start: $(grep -E 'error' "$log" | tail -2)"
    echo "   files left: $(ls "$data" | tr '\n' ' ')"
    rm -f "$mnt/filler"; start; dd if=/dev/zero of="$mnt/filler" bs=1M 2>/dev/null
    [ -z "$port" ] && exit 1
    echo "   (started with the filler removed, then the disk filled again, to go on)"
else
    echo "   ready; $(grep -cE 'replayed' "$log") replay line: $(grep -oE 'replayed [0-9]+ uploads' "$log")"
fi
echo "   top list: $(status "http://127.0.0.1:$port/inapp/toplist.php"), own rank: $(status "http://127.0.0.1:$port/inapp/getrank.php?id=5550001")"
echo "   an upload: $(upload 5550001 99) (Retry-After: $(curl -s -D - -o /dev/null -X POST --data 'RankField=id%3D5550001%26username%3Dp%26score%3D98%26profileImageNumber%3D1' "http://127.0.0.1:$port/inapp/updatedb.php" | grep -i retry-after | tr -d '\r' | cut -d' ' -f2))"
health=""
for _ in $(seq 10); do health="$health $(status "http://127.0.0.1:$port/healthz")"; sleep 0.3; done
echo "   /healthz ten times over 3 s:$health"
echo "   files: $(ls "$data" | tr '\n' ' ')"

echo "== 2. 83 MiB freed"
truncate -s "$(( $(stat -c %s "$mnt/filler") - 83 * 1024 * 1024 ))" "$mnt/filler"
echo "   $(free_kib) KiB free"
failures() { curl -s "http://127.0.0.1:$port/metrics" | grep '^duelhall_store_background_failures_total' | cut -d' ' -f2; }
sleep 3
before=$(failures)
ok=0; for i in $(seq 1 200); do [ "$(upload "$((6660000 + i))" "$i")" = 200 ] && ok=$((ok + 1)); done
echo "   uploads after 3 s: $ok of 200 answered 200"
health=""
for _ in $(seq 10); do health="$health $(status "http://127.0.0.1:$port/healthz")"; sleep 0.5; done
echo "   /healthz ten times over 5 s:$health; failed folds meanwhile: $(( $(failures) - before ))"
echo "   own rank of an upload from before the crash: $(curl -s "http://127.0.0.1:$port/inapp/getrank.php?id=5550050")"
kill "$pid"; wait "$pid" 2>/dev/null; pid=""
rm -f "$mnt/filler"

echo "== 3. a crash loop: 8 starts, each killed 0.3 s after ready"
echo "   folder before: $(folder_mib) MiB, files: $(ls "$data" | tr '\n' ' ')"
for round in $(seq 1 8); do
    start
    [ -z "$port" ] && { echo "   round $round: did not start: $(grep error "$log" | tail -1)"; continue; }
    for i in $(seq 1 20); do upload "$((7770000 + round * 100 + i))" "$i" >/dev/null & done
    sleep 0.3
    kill -9 "$pid"; wait "$pid" 2>/dev/null; pid=""
done
echo "   folder after: $(folder_mib) MiB, files: $(ls "$data" | tr '\n' ' ')"
start
echo "   a last start: $( [ -n "$port" ] && echo ready || echo 'did not start')"
[ -n "$port" ] && { kill "$pid"; wait "$pid" 2>/dev/null; pid=""; }
rm -f "$log"
