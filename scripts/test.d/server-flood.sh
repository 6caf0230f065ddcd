#!/usr/bin/env bash
# The leaderboard server under a slow-connection and idle-connection flood from one loopback
# address, probed from another (tests/server/FloodProbe.cpp). About 25 s.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/release"
cmake --build "$build" --target lb-flood-probe duelhall-leaderboard >/dev/null
timeout 120 "$build/tests/server/lb-flood-probe" --server "$build/server/duelhall-leaderboard" \
    --seconds 20 --slow 500 --idle 10000
