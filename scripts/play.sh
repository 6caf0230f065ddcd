#!/usr/bin/env bash
# Builds the game and plays it (--web: the browser version, served for a phone). Starts a local leaderboard server in the background (stopped
# again when the game exits) and points the game at it. Extra arguments go to the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Only what playing needs: the browser build's compiler and the test tools are not a player's.
if [ "${1:-}" = "--web" ]; then
    "$root/scripts/ensure-deps.sh" play web
    # The browser version: built, then served with the leaderboard to phones on this network.
    exec "$root/scripts/web/serve.sh" "${@:2}"
fi
"$root/scripts/ensure-deps.sh" play
build="$root/build/play"
# The first build takes a few minutes: show how far it has come (cmake's own [ NN%] lines).
if [ ! -x "$build/app/duelhall" ]; then
    echo "Building the game in $build (the first time takes a few minutes)..."
fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDUELHALL_BENCH=OFF -DDUELHALL_TESTS=OFF >/dev/null
set +e
cmake --build "$build" -j "$(nproc)" --target duelhall duelhall-leaderboard duelhall-balance 2>&1 |
    grep --line-buffered -E '^\[ *[0-9]+%\]|error|warning'
built=${PIPESTATUS[0]}
set -e
[ "$built" -eq 0 ] || { echo "The build failed (see above)." >&2; exit 1; }
[ -x "$build/app/duelhall" ] || { echo "The build made no game at $build/app/duelhall." >&2; exit 1; }
echo "Built. Starting the game..."

server_pid=""
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT

lb_args=()
if [ -z "${DUELHALL_LEADERBOARD_URL:-}" ] && [ -x "$build/server/duelhall-leaderboard" ]; then
    port="${DUELHALL_LEADERBOARD_PORT:-8787}"
    data="${XDG_DATA_HOME:-$HOME/.local/share}/duelhall/leaderboard"
    mkdir -p "$data"
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        "$build/server/duelhall-leaderboard" --listen "127.0.0.1:$port" --data-dir "$data" \
            >>"$data/server.log" 2>&1 &
        server_pid=$!
    fi
    lb_args=(--leaderboard "http://127.0.0.1:$port")
fi

game_args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
    echo "No display here: the game plays itself headless (Ctrl-C stops it)."
    echo "To drive it yourself: $build/app/duelhall --headless --script FILE (see README)."
    game_args=(--headless --autoplay)
fi
"$build/app/duelhall" "${lb_args[@]}" "${game_args[@]}" "$@"
