#!/usr/bin/env bash
# Builds the browser version into build/web/: the page, its service worker and manifest, and the
# game compiled with Debian's Emscripten. The C libraries come from Debian's source packages and
# are built once into ${XDG_CACHE_HOME:-~/.cache}/duelhall-web/ (DUELHALL_WEB_DEPS moves it).
# Serve the folder with: build/play/server/duelhall-leaderboard --web-root build/web (see README).
#
# Every file but the page itself, its service worker and its manifest is named after a hash of
# its bytes, so that a browser keeps what it has of an older build and fetches only what changed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/ensure-deps.sh" play web
jobs="${JOBS:-$(nproc)}"
out="$root/build/web"
work="$root/build/web-build"
# A native build that has (or will build) the icon tool; the test command hands it its optimised
# build so that nothing is compiled twice.
tools="${DUELHALL_WEB_TOOLS:-$root/build/web-tools}"
# Debian's python3 (fontTools), not whatever python3 comes first on PATH.
python=/usr/bin/python3

# emcc finds Debian's acorn (node-acorn) only through NODE_PATH.
acorn="$(dpkg -L node-acorn | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)"
[ -n "$acorn" ] || { echo "build-web: node-acorn is not installed" >&2; exit 1; }
export NODE_PATH="$(dirname "$acorn")${NODE_PATH:+:$NODE_PATH}"

echo "== C libraries for the browser (from Debian sources, cached)"
prefix="$(JOBS="$jobs" "$root/scripts/web/build-deps.sh" | tail -1)"

echo "== icon tool"
if [ -f "$tools/CMakeCache.txt" ]; then cmake "$tools" >/dev/null; else cmake -S "$root" -B "$tools" -DCMAKE_BUILD_TYPE=Release -DDUELHALL_BENCH=OFF >/dev/null; fi
cmake --build "$tools" -j "$jobs" --target duelhall-icon

echo "== fonts"
# Cut down to the letters the language files and the content's names use, plus whole alphabets
# for the names players type and the server sends (Latin with its extensions, Greek, Cyrillic,
# punctuation and currency signs): a name in another script shows the font's box, as it would
# with the whole font, which has no other scripts either. Two signs come from the code, not the
# text files: the profile's check mark (U+2713) and the word joiner the board's names are
# escaped with (U+2060).
fonts="$work/fonts"
mkdir -p "$fonts"
letters="$work/fonts/letters.txt"
cat "$root"/content/lan_* "$root"/content/*.json >"$letters.new"
for face in DejaVuSans DejaVuSans-Bold; do
    if [ ! -f "$fonts/$face.ttf" ] || ! cmp -s "$letters.new" "$letters"; then
        "$python" -m fontTools.subset "/usr/share/fonts/truetype/dejavu/$face.ttf" --text-file="$letters.new" \
            --unicodes="U+0020-007E,U+00A0-024F,U+0370-03FF,U+0400-04FF,U+2010-205E,U+20A0-20BF,U+2060,U+2116,U+2122,U+2713,U+FFFD" \
            --layout-features='*' --output-file="$fonts/$face.ttf" 2>/dev/null
    fi
done
mv "$letters.new" "$letters"

echo "== game (Emscripten)"
emcmake cmake -S "$root" -B "$work" -DCMAKE_BUILD_TYPE=Release \
    -DDUELHALL_WEB_PREFIX="$prefix" -DDUELHALL_WEB_FONTS="$fonts" ${DUELHALL_WEB_CMAKE_ARGS:-} >/dev/null
cmake --build "$work" -j "$jobs"

echo "== page"
stage="$out.tmp"
rm -rf "$stage"
mkdir -p "$stage/icons"
# NAME.EXT -> NAME.HASH.EXT, printed.
hashed() {
    local file="$1" dir base ext hash
    dir="$(dirname "$file")"
    base="$(basename "$file")"
    ext="${base##*.}"
    hash="$(sha256sum "$file" | cut -c1-12)"
    mv "$file" "$dir/${base%.*}.$hash.$ext"
    echo "${base%.*}.$hash.$ext"
}
size() { stat -c %s "$1"; }

# Icons: "any" is the art as drawn; "maskable" fills the whole square with the art's background
# and keeps the art inside the middle 70 %, the circle every launcher's mask keeps.
sed -e '1s|>$|><rect width="256" height="256" fill="#2e2a4f"/><g transform="translate(38.4 38.4) scale(0.7)">|' \
    -e '$s|</svg>|</g></svg>|' "$root/packaging/duelhall.svg" >"$work/icon-maskable.svg"
grep -q 'scale(0.7)' "$work/icon-maskable.svg" || { echo "build-web: could not make the maskable icon" >&2; exit 1; }
declare -A icon
for px in 192 512; do
    "$tools/tools/duelhall-icon" "$root/packaging/duelhall.svg" "$px" "$stage/icons/icon-$px.png"
    "$tools/tools/duelhall-icon" "$work/icon-maskable.svg" "$px" "$stage/icons/maskable-$px.png"
    icon[any$px]="icons/$(hashed "$stage/icons/icon-$px.png")"
    icon[mask$px]="icons/$(hashed "$stage/icons/maskable-$px.png")"
done
sed -e "s|@ICON_ANY_192@|${icon[any192]}|; s|@ICON_ANY_512@|${icon[any512]}|" \
    -e "s|@ICON_MASKABLE_192@|${icon[mask192]}|; s|@ICON_MASKABLE_512@|${icon[mask512]}|" \
    "$root/web/manifest.webmanifest" >"$stage/manifest.webmanifest"

cp "$work/game.js" "$work/game.wasm" "$work/game.data" "$stage/"
game_js="$(hashed "$stage/game.js")"
game_wasm="$(hashed "$stage/game.wasm")"
game_data="$(hashed "$stage/game.data")"
page_css_src="$stage/page.css"
cp "$root/web/page.css" "$page_css_src"
page_css="$(hashed "$page_css_src")"
# The languages the page speaks are the game's (one per content/lan_* file), with the game's own
# first-start rule, both as the game reads them.
languages="$(python3 "$root/scripts/content-languages.py" "$root/content")"
# What the loader downloads, with the size of each (uncompressed, as it arrives in the page).
files="{\"js\": {\"url\": \"$game_js\", \"bytes\": $(size "$stage/$game_js")},"
files+=" \"wasm\": {\"url\": \"$game_wasm\", \"bytes\": $(size "$stage/$game_wasm")},"
files+=" \"data\": {\"url\": \"$game_data\", \"bytes\": $(size "$stage/$game_data")}}"
sed -e "s|@GAME_FILES@|$files|" -e "s|@LANGUAGES@|$languages|" "$root/web/loader.js" >"$stage/loader.js"
grep -q '@GAME_FILES@\|@LANGUAGES@' "$stage/loader.js" && { echo "build-web: loader.js kept a placeholder" >&2; exit 1; }
loader_js="$(hashed "$stage/loader.js")"
sed -e "s|@LOADER_JS@|$loader_js|; s|@PAGE_CSS@|$page_css|; s|@ICON_ANY_192@|${icon[any192]}|" \
    "$root/web/index.html" >"$stage/index.html"

# The service worker's list: every file with the hash of its bytes (in its name, or beside it for
# the three that keep their names).
rev() { sha256sum "$stage/$1" | cut -c1-12; }
list="[\"index.html\", \"$(rev index.html)\"], [\"manifest.webmanifest\", \"$(rev manifest.webmanifest)\"]"
for f in "$loader_js" "$page_css" "$game_js" "$game_wasm" "$game_data" "${icon[@]}"; do
    list+=", [\"$f\", \"\"]"
done
sed -e "s|@FILES@|$list|" "$root/web/sw.js" >"$stage/sw.js"
grep -q '@FILES@' "$stage/sw.js" && { echo "build-web: sw.js kept a placeholder" >&2; exit 1; }

# Compressed copies for the server to send to browsers that take them (Brotli first, else gzip).
# PNG is compressed already.
for f in "$stage"/*.js "$stage"/*.html "$stage"/*.css "$stage"/*.webmanifest "$stage"/*.wasm "$stage"/*.data; do
    gzip -9 -k -n "$f"
    brotli -q 11 -k "$f"
done
rm -rf "$out"
mv "$stage" "$out"
echo "built $out"
