#!/usr/bin/env bash
# Fuzzes the leaderboard server's request decoding for 60 seconds with libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer. Any finding (crash, sanitizer report, broken invariant, leak)
# fails the run; the input that caused it is left in build/fuzz/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/fuzz"
cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)"
# The seeds stay untouched in fuzz/corpus; what the run learns goes to the build folder.
mkdir -p "$build/corpus"
cp "$root"/fuzz/corpus/* "$build/corpus/"
"$build/request_decode_fuzz" -max_total_time=60 -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -dict="$root/fuzz/rankfield.dict" -artifact_prefix="$build/" -print_final_stats=1 "$build/corpus"
echo "fuzz-server: no finding in 60 s"
