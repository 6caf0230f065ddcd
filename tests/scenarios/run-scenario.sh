#!/usr/bin/env bash
# Plays one scenario script headless in a fresh data folder. Fails when the game exits non-zero
# or any command answered "error". A line "# args: ..." adds flags; a line "# server: leaderboard"
# starts a local leaderboard server for the run and points the game at it.
set -uo pipefail
game="$1"
script="$2"
work="$(mktemp -d)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
args=$(sed -n 's/^# args: //p' "$script" | head -n 1)
extra=()
if grep -q '^# server: leaderboard' "$script"; then
    server="${DUELHALL_LEADERBOARD_BIN:?the leaderboard server binary is not known}"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$server" --listen "127.0.0.1:$port" --data-dir "$work/server" >"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 100); do
        (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break
        sleep 0.05
    done
    extra=(--leaderboard "http://127.0.0.1:$port")
fi
# shellcheck disable=SC2086
"$game" --headless --seed 7 --data-dir "$work/data" "${extra[@]}" $args --script "$script" >"$work/out.txt" 2>"$work/err.txt"
status=$?
cat "$work/out.txt"
if [ $status -ne 0 ] || grep -q '^error ' "$work/out.txt"; then
    echo "--- scenario failed (exit $status); standard error:" >&2
    tail -n 40 "$work/err.txt" >&2
    [ -n "$server_pid" ] && { echo "--- server log:" >&2; tail -n 20 "$work/server.log" >&2; }
    exit 1
fi
