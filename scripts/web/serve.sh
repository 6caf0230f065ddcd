#!/usr/bin/env bash
# Builds the browser version and serves it with the leaderboard server on this machine's network
# (port 8787, or DUELHALL_LEADERBOARD_PORT), until Ctrl-C. Extra arguments go to the server
# (e.g. --tls-cert FILE --tls-key FILE). Phones open the printed address.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
"$root/scripts/build-web.sh"
build="$root/build/play"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DDUELHALL_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target duelhall-leaderboard >/dev/null
port="${DUELHALL_LEADERBOARD_PORT:-8787}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/duelhall/leaderboard"
mkdir -p "$data"
scheme=http
for a in "$@"; do [ "$a" = "--tls-cert" ] && scheme=https; done
[ -n "${DUELHALL_LB_TLS_CERT:-}" ] && scheme=https
echo "Duelhall for phones, served with the leaderboard. Open on a phone on this network:"
for ip in $(hostname -I 2>/dev/null); do
    case "$ip" in *:*) ;; *) echo "  $scheme://$ip:$port/" ;; esac
done
echo "  (on this machine: $scheme://localhost:$port/)"
if [ "$scheme" = http ]; then
    echo "Note: over plain http a phone plays the game but will not install it or keep it for"
    echo "offline play: browsers allow a service worker only over https (or on localhost). Serve"
    echo "it with a certificate the phone trusts: scripts/play.sh --web --tls-cert FILE --tls-key FILE"
fi
exec "$build/server/duelhall-leaderboard" --listen "0.0.0.0:$port" --data-dir "$data" --web-root "$root/build/web" "$@"
