#!/usr/bin/env bash
# Plays one scenario script headless in a fresh data folder. Fails when the game exits non-zero
# or any command answered "error".
set -uo pipefail
game="$1"
script="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
args=$(sed -n 's/^# args: //p' "$script" | head -n 1)
# shellcheck disable=SC2086
"$game" --headless --seed 7 --data-dir "$work/data" $args --script "$script" >"$work/out.txt" 2>"$work/err.txt"
status=$?
cat "$work/out.txt"
if [ $status -ne 0 ] || grep -q '^error ' "$work/out.txt"; then
    echo "--- scenario failed (exit $status); standard error:" >&2
    tail -n 40 "$work/err.txt" >&2
    exit 1
fi
