#!/usr/bin/env bash
# Builds the browser version into build/web/: the page, its service worker and manifest, and the
# game compiled with Debian's Emscripten. The C libraries come from Debian's source packages and
# are built once into ${XDG_CACHE_HOME:-~/.cache}/duelhall-web/ (DUELHALL_WEB_DEPS moves it).
# Serve the folder with: build/play/server/duelhall-leaderboard --web-root build/web (see README).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-deps.sh"
jobs="${JOBS:-$(nproc)}"
out="$root/build/web"
work="$root/build/web-build"
# A native build that has (or will build) the picture-pack tool; the test command hands it its
# optimised build so that nothing is compiled twice.
tools="${DUELHALL_WEB_TOOLS:-$root/build/web-tools}"

# emcc finds Debian's acorn (node-acorn) only through NODE_PATH.
acorn="$(dpkg -L node-acorn | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)"
[ -n "$acorn" ] || { echo "build-web: node-acorn is not installed" >&2; exit 1; }
export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"

echo "== C libraries for the browser (from Debian sources, cached)"
prefix="$(JOBS="$jobs" "$root/scripts/web/build-deps.sh" | tail -1)"

echo "== picture pack"
[ -f "$tools/CMakeCache.txt" ] || cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=Release -DDUELHALL_BENCH=OFF >/dev/null
cmake --build "$tools" -j "$jobs" --target duelhall-picture-pack
pack="$work/art.pack"
mkdir -p "$work"
# Redrawn only when a picture or the tool changed.
if [ ! -f "$pack" ] || [ -n "$(find "$root/content/art" "$tools/tools/duelhall-picture-pack" -newer "$pack" -print -quit)" ]; then
    "$tools/tools/duelhall-picture-pack" "$root/content" "$pack" 2
fi

echo "== game (Emscripten)"
emcmake cmake -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=Release \
    -DDUELHALL_WEB_PREFIX="$prefix" -DDUELHALL_PICTURE_PACK="$pack" >/dev/null
cmake --build "$work" -j "$jobs"

echo "== page"
rm -rf "$out.tmp"
mkdir -p "$out.tmp"
cp "$root"/web/*.html "$root"/web/*.js "$root"/web/*.css "$root"/web/*.webmanifest "$out.tmp/"
cp "$work/game.js" "$work/game.wasm" "$work/game.data" "$out.tmp/"
mkdir -p "$out.tmp/icons"
for size in 192 512; do
    "$tools/tools/duelhall-picture-pack" --icon "$root/packaging/duelhall.svg" "$size" "$out.tmp/icons/icon-$size.png"
done
# The service worker's cache is named after what it caches, so a new build replaces the old.
version="$(cat "$out.tmp"/*.js "$out.tmp"/*.html "$out.tmp"/*.css "$out.tmp/game.wasm" "$out.tmp/game.data" | sha256sum | cut -c1-16)"
sed -i "s/@BUILD_VERSION@/$version/" "$out.tmp/sw.js"
# Precompressed copies for the server to send to browsers that accept them.
for f in "$out.tmp"/*.js "$out.tmp"/*.html "$out.tmp"/*.css "$out.tmp"/*.webmanifest "$out.tmp/game.wasm" "$out.tmp/game.data"; do
    gzip -9 -k -n "$f"
done
rm -rf "$out"
mv "$out.tmp" "$out"
echo "built $out (version $version)"
