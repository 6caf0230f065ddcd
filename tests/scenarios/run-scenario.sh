#!/usr/bin/env bash
# Plays one scenario script headless in a fresh data folder. Fails when the game exits non-zero
# or any command answered "error". A line "# args: ..." adds flags; a line "# server: leaderboard"
# starts a local leaderboard server for the run and points the game at it (with the flags of a line
# "# server-args: ..."), "# server: canned" a
# stand-in that answers the scenario's "# canned PATH BODY" lines. A line "# fails-on: REGEX"
# also fails the run when any answer matches REGEX, unless it also matches the REGEX of a line
# "# allows: REGEX" (what the scenario itself expects, such as a name it made too long to show).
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
if grep -q '^# server: \(leaderboard\|canned\)' "$script"; then
    # shellcheck source=../common/loopback-server.sh
    . "$(dirname "$0")/../common/loopback-server.sh"
    port=$(free_loopback_port)
    if grep -q '^# server: canned' "$script"; then
        python3 "$(dirname "$0")/canned-server.py" "$port" "$script" >"$work/server.log" 2>&1 &
    else
        server="${DUELHALL_LEADERBOARD_BIN:?the leaderboard server binary is not known}"
        serverArgs=$(sed -n 's/^# server-args: //p' "$script" | head -n 1)
        # shellcheck disable=SC2086
        "$server" --listen "127.0.0.1:$port" --data-dir "$work/server" --replay-threads 1 $serverArgs \
            >"$work/server.log" 2>&1 &
    fi
    server_pid=$!
    wait_for_loopback_port "$port"
    extra=(--leaderboard "http://127.0.0.1:$port")
fi
# shellcheck disable=SC2086
"$game" --headless --seed 7 --data-dir "$work/data" "${extra[@]}" $args --script "$script" >"$work/out.txt" 2>"$work/err.txt"
status=$?
cat "$work/out.txt"
failsOn=$(sed -n 's/^# fails-on: //p' "$script" | head -n 1)
allows=$(sed -n 's/^# allows: //p' "$script" | head -n 1)
if [ -n "$failsOn" ]; then
    grep -E "$failsOn" "$work/out.txt" | { if [ -n "$allows" ]; then grep -vE "$allows"; else cat; fi; } >"$work/failing.txt"
    if [ -s "$work/failing.txt" ]; then
        echo "--- scenario failed: answers match \"$failsOn\":" >&2
        cat "$work/failing.txt" >&2
        status=1
    fi
fi
if [ $status -ne 0 ] || grep -q '^error ' "$work/out.txt"; then
    echo "--- scenario failed (exit $status); standard error:" >&2
    tail -n 40 "$work/err.txt" >&2
    [ -n "$server_pid" ] && { echo "--- server log:" >&2; tail -n 20 "$work/server.log" >&2; }
    exit 1
fi
