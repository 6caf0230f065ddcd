#!/usr/bin/env bash
# The seeded random player for as long as you like (default 30 minutes) over the sanitizer build,
# which it builds first: prints each finding with its seed and a replay script (in build/monkey/),
# and at the end the sessions, actions and findings.
#   scripts/monkey.sh [SECONDS] [SEED]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-1800}"
seed="${2:-}"
build="$root/build/asan"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DDUELHALL_SANITIZE=ON -DDUELHALL_BENCH=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-6}" --target duelhall duelhall-leaderboard
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
[ -f "$root/tests/lsan.supp" ] && export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
exec python3 "$root/tests/monkey/monkey.py" --game "$build/app/duelhall" \
    --server "$build/server/duelhall-leaderboard" --seconds "$seconds" ${seed:+--seed "$seed"} \
    --out "$root/build/monkey"
