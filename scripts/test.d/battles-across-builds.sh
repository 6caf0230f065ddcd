#!/usr/bin/env bash
# One battle, three builds: the seeded battles of tools/battle-golden must come out the same from
# the optimised gcc build, a clang build and the Emscripten build run by node, since a record made
# by any of them is replayed by another. Each run also replays its own records. Builds only the
# harness (the platform without its backends, the game, the scenes) in build/golden-*.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
jobs="$(nproc)"
out="$root/build/golden-out"
mkdir -p "$out"

gcc_build="$root/build/release"
[ -f "$gcc_build/CMakeCache.txt" ] || cmake -S "$root" -B "$gcc_build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$gcc_build" -j "$jobs" --target duelhall-battle-golden >/dev/null
"$gcc_build/tools/duelhall-battle-golden" >"$out/gcc.txt"

CC=clang CXX=clang++ cmake -S "$root/tools/battle-golden" -B "$root/build/golden-clang" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build/golden-clang" -j "$jobs" >/dev/null
"$root/build/golden-clang/battle-golden" >"$out/clang.txt"

# emcc finds Debian's acorn (node-acorn) only through NODE_PATH.
acorn="$(dpkg -L node-acorn | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)"
[ -n "$acorn" ] || { echo "battles-across-builds: node-acorn is not installed" >&2; exit 1; }
export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"
# Optimised for size (-Os) as the browser game is.
emcmake cmake -S "$root/tools/battle-golden" -B "$root/build/golden-wasm" -DCMAKE_BUILD_TYPE=MinSizeRel \
    >"$out/wasm-configure.log" 2>&1 || { cat "$out/wasm-configure.log" >&2; exit 1; }
cmake --build "$root/build/golden-wasm" -j "$jobs" >/dev/null
node "$root/build/golden-wasm/battle-golden.js" >"$out/wasm.txt"

status=0
for build in clang wasm; do
    if ! diff -u "$out/gcc.txt" "$out/$build.txt"; then
        echo "battles-across-builds: the $build build fights the seeded battles differently from gcc's" >&2
        status=1
    fi
done
[ $status = 0 ] && echo "battles-across-builds: $(wc -l <"$out/gcc.txt") seeded battles alike in gcc, clang and wasm"
exit $status
