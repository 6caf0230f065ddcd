#!/usr/bin/env bash
# The browser build played in headless Chromium against a real leaderboard server serving the
# page: builds build/web/ (the C libraries are cached after the first run), then runs the
# browser scenario. Needs the optimised build's server (scripts/test.sh builds it first).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
server="${DUELHALL_LEADERBOARD_BIN:-$root/build/release/server/duelhall-leaderboard}"
if [ ! -x "$server" ]; then
    cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/release" -j "$(nproc)" --target duelhall-leaderboard
fi
[ -f "$root/build/release/CMakeCache.txt" ] && export DUELHALL_WEB_TOOLS="$root/build/release"
"$root/scripts/build-web.sh"
# Debian's python3-selenium, not whatever python3 comes first on PATH.
/usr/bin/python3 -u "$root/tests/web/browser_road.py" "$server" "$root/build/web"
