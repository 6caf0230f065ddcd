#!/usr/bin/env bash
# Builds the C libraries the browser build links (zlib, SDL2, FreeType, SDL2_ttf, SDL2_mixer) from
# Debian's source packages with Emscripten. apt-get runs with a private sources list and private
# state folders, so the machine's own apt configuration is never touched. Everything lands under
# $DEPS (default build/web-deps/); a second run finds the installed prefix and does nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
DEPS="${DUELHALL_WEB_DEPS:-${XDG_CACHE_HOME:-$HOME/.cache}/duelhall-web}"
prefix="$DEPS/prefix"
stamp="$prefix/.built-v3"
[ -f "$stamp" ] && { echo "$prefix"; exit 0; }
jobs="${JOBS:-$(nproc)}"
mkdir -p "$DEPS/apt/lists/partial" "$DEPS/apt/cache/archives/partial" "$DEPS/apt/etc" "$DEPS/src" "$prefix"

# deb-src lines for bookworm main, from the URIs the machine's own sources use.
uris=$(grep -h -E '^\s*URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{print $2}' | grep -v security | sort -u)
[ -n "$uris" ] || uris=$(grep -h -E '^\s*deb\s' /etc/apt/sources.list 2>/dev/null | awk '{print $2}' | grep -v security | sort -u)
[ -n "$uris" ] || uris="http://deb.debian.org/debian"
: > "$DEPS/apt/etc/sources.list"
for u in $uris; do
    case "$u" in *debian*) echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $u bookworm main" >> "$DEPS/apt/etc/sources.list" ;; esac
done
apt_opts=(-o Dir::Etc::SourceList="$DEPS/apt/etc/sources.list" -o Dir::Etc::SourceParts=/nonexistent
          -o Dir::State::Lists="$DEPS/apt/lists" -o Dir::Cache="$DEPS/apt/cache"
          -o Dir::State::status=/var/lib/dpkg/status -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
if [ ! -f "$DEPS/apt/.updated" ]; then
    apt-get "${apt_opts[@]}" update -qq >&2
    touch "$DEPS/apt/.updated"
fi

fetch() {  # source package name -> prints the unpacked folder
    local pkg="$1" dir
    dir=$(find "$DEPS/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -1)
    if [ -z "$dir" ]; then
        (cd "$DEPS/src" && apt-get "${apt_opts[@]}" source -qq "$pkg" >&2)
        dir=$(find "$DEPS/src" -maxdepth 1 -mindepth 1 -type d -name "$2-*" | head -1)
    fi
    echo "$dir"
}

build() {  # folder, cmake args...
    local src="$1"; shift
    local out="$src/build-web"
    emcmake cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >&2
    cmake --build "$out" -j "$jobs" >&2
    cmake --install "$out" >&2
}

export NODE_PATH="${NODE_PATH:-$(dirname "$(dpkg -L node-acorn | grep -m1 -E '/(node_modules|nodejs)/acorn$')")}"

zl=$(fetch zlib zlib)
if [ ! -f "$prefix/lib/libz.a" ]; then
    # Debian's zlib source drops files its CMake list names; the library is a handful of C files.
    mkdir -p "$zl/build-web" "$prefix/include" "$prefix/lib"
    [ -f "$zl/zconf.h" ] || cp "$zl/zconf.h.in" "$zl/build-web/zconf.h"
    [ -f "$zl/zconf.h" ] && cp "$zl/zconf.h" "$zl/build-web/zconf.h"
    objs=()
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do
        emcc -O2 -DHAVE_UNISTD_H -I"$zl/build-web" -c "$zl/$c.c" -o "$zl/build-web/$c.o" >&2
        objs+=("$zl/build-web/$c.o")
    done
    emar rcs "$prefix/lib/libz.a" "${objs[@]}"
    cp "$zl/zlib.h" "$zl/build-web/zconf.h" "$prefix/include/"
fi
sdl=$(fetch libsdl2 libsdl2)
[ -f "$prefix/lib/libSDL2.a" ] || build "$sdl" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
ft=$(fetch freetype freetype)
# FreeType uses the zlib above: without it, it compiles a copy of its own that clashes with it.
[ -f "$prefix/lib/.freetype-zlib" ] || build "$ft" -DFT_REQUIRE_ZLIB=ON -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
touch "$prefix/lib/.freetype-zlib"
ttf=$(fetch libsdl2-ttf SDL2_ttf)
[ -n "$ttf" ] || ttf=$(fetch libsdl2-ttf libsdl2-ttf)
[ -f "$prefix/lib/libSDL2_ttf.a" ] || build "$ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2" -Dfreetype_DIR="$prefix/lib/cmake/freetype"
mix=$(fetch libsdl2-mixer SDL2_mixer)
[ -n "$mix" ] || mix=$(fetch libsdl2-mixer libsdl2-mixer)
[ -f "$prefix/lib/libSDL2_mixer.a" ] || build "$mix" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2_DIR="$prefix/lib/cmake/SDL2"
touch "$stamp"
echo "$prefix"
