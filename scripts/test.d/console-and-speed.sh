#!/usr/bin/env bash
# The console of a headless attract mode: only its own lines there, the game's log in the log
# file, the whole log with --verbose; and its speed: real time by default, as fast as the machine
# allows with --fast. Takes about 8 s.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
game="${DUELHALL_GAME:-$root/build/release/app/duelhall}"
[ -x "$game" ] || { echo "console-and-speed: no game at $game"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "console-and-speed: $1"; failed=1; }

run() {  # seconds, data folder, extra flags...
    local seconds="$1" data="$2"; shift 2
    timeout -s TERM "$seconds" "$game" --headless --autoplay --seed 5 --system-language en \
        --leaderboard http://127.0.0.1:9 --data-dir "$data" "$@" 2>&1
}

# Real speed: in 3 s the attract mode gets through the menu but not through a whole battle.
out="$(run 3 "$work/real")"
[ -n "$out" ] || fail "real speed printed nothing"
if grep -qv '^autoplay: ' <<<"$out"; then
    fail "the console shows more than the attract mode's lines:"; grep -v '^autoplay: ' <<<"$out" | head -3
fi
grep -q '^autoplay: battle' <<<"$out" && fail "a battle ended within 3 s: not real speed"
grep -q 'Language file loaded' "$work/real/duelhall.log" || fail "the game's log lines are missing from duelhall.log"

# --fast: battles end within the same 3 s.
out="$(run 3 "$work/fast" --fast)"
grep -q '^autoplay: battle 1 ' <<<"$out" || fail "--fast finished no battle in 3 s"
if grep -qv '^autoplay: ' <<<"$out"; then fail "--fast shows more than the attract mode's lines"; fi

# --verbose: the game's own log lines too.
out="$(run 2 "$work/verbose" --verbose)"
grep -q 'Language file loaded' <<<"$out" || fail "--verbose does not show the game's log lines"

[ "$failed" -eq 0 ] && echo "console-and-speed: quiet console, real speed and --fast as expected"
exit "$failed"
