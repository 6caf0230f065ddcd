#!/usr/bin/env bash
# Plays the game headless over a save it may not write or read, as a user without privileges
# (permissions mean nothing to root, so a root run gives them up with setpriv). Each time the
# save must stay exactly as it was, the progress must be on screen where the file can be read,
# the menu must say that nothing is saved, and nothing may reach the leaderboard.
set -uo pipefail
game="$1"
server="$2"
work="$(mktemp -d)"
server_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    chmod -R u+rwX "$work" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
chmod 755 "$work"
as_player=()
if [ "$(id -u)" = 0 ]; then
    as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$work"
fi
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# shellcheck source=../common/loopback-server.sh
. "$(dirname "$0")/../common/loopback-server.sh"
port=$(free_loopback_port)
"$server" --listen "127.0.0.1:$port" --data-dir "$work/server" >"$work/server.log" 2>&1 &
server_pid=$!
wait_for_loopback_port "$port"

# play DATA_DIR LEADERBOARD SCRIPT_TEXT: the game's answers on stdout.
play() {
    printf '%s\n' "$3" >"$work/script.txt"
    chmod 644 "$work/script.txt"
    "${as_player[@]}" "$game" --headless --seed 7 --system-language en --data-dir "$1" --leaderboard "$2" \
        --script "$work/script.txt" 2>>"$work/err.txt"
}
board() {
    python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1]).read().decode(), end="")' \
        "http://127.0.0.1:$port/inapp/toplist.php"
}

# A saved game with progress, made while nothing stands in the way (no server: nothing uploaded).
data="$work/data"
"${as_player[@]}" mkdir "$data"
out=$(play "$data" http://127.0.0.1:9 "$(printf '%s\n' 'wait-scene MainMenu' 'prefset char42_player_xp int 30' \
    'prefset _nickName string Keeper' 'expect-active SaveNoticeBanner false' 'pref _id' 'quit')")
id=$(sed -n 's/^pref _id string //p' <<<"$out")
[ -n "$id" ] || fail "no id in the first run: $out"
save="$data/prefs.sqlite"
[ -f "$save" ] || fail "no save was made"
sum=$(sha256sum "$save" | cut -d' ' -f1)

check_run() {  # WHAT NOTICE PROGRESS(yes|no) [DATA_DIR]
    local what="$1" notice="$2" progress="$3" dir="${4:-$data}"
    local lines=('wait-scene MainMenu' 'expect-active SaveNoticeBanner true' "expect-text SaveNoticeText $notice")
    if [ "$progress" = yes ]; then
        lines+=("expect-pref _id string $id" 'expect-pref char42_player_xp int 30' 'expect-pref _nickName string Keeper')
    else
        lines+=('expect-pref _nickName absent')
    fi
    # Time for the menu's upload, then a battle's worth of writes that must stay in memory.
    lines+=('advance 120' 'prefset _caseCount int 9' 'expect-pref _caseCount int 9' 'quit')
    out=$(play "$dir" "http://127.0.0.1:$port" "$(printf '%s\n' "${lines[@]}")")
    status=$?
    if [ $status -ne 0 ] || grep -q '^error ' <<<"$out"; then
        echo "$out" >&2
        fail "$what: the run failed (exit $status)"
    fi
    [ -z "$(find "$work" -name '*.corrupt-*' -print -quit)" ] || fail "$what: a save was moved aside"
    [ -z "$(board)" ] || fail "$what: something reached the leaderboard: $(board)"
    echo "ok - $what"
}
readonly_notice="Your save cannot be written: progress made now will not be kept."
unread_notice="Your save cannot be read: progress will not be saved this time."

chmod 444 "$save"
check_run "a read-only save" "$readonly_notice" yes
chmod 000 "$save"
check_run "a save of mode 000" "$unread_notice" no
chmod 644 "$save"
if [ "$(id -u)" = 0 ]; then
    chown 0:0 "$save"
    check_run "a save of another user" "$readonly_notice" yes
    chown 65534:65534 "$save"
fi
# As a clean exit leaves it: no log or shared-memory file beside the save (a reader above may
# have left them, and with them the folder could still take writes).
rm -f "$save-wal" "$save-shm"
chmod 555 "$data"
check_run "a read-only data folder" "$readonly_notice" yes
check_run "a data folder that cannot be made" "$unread_notice" no "$data/missing"
check_run "again a data folder that cannot be made" "$unread_notice" no "$data/missing"
chmod 755 "$data"
[ "$(sha256sum "$save" | cut -d' ' -f1)" = "$sum" ] || fail "the save changed"

# Everything the player had is still there once the permissions are back.
out=$(play "$data" http://127.0.0.1:9 "$(printf '%s\n' 'wait-scene MainMenu' 'expect-active SaveNoticeBanner false' \
    "expect-pref _id string $id" 'expect-pref char42_player_xp int 30' 'expect-pref _caseCount absent' 'quit')")
grep -q '^error ' <<<"$out" && { echo "$out" >&2; fail "the save lost progress"; }
echo "ok - the save kept everything"
