#!/usr/bin/env bash
# Builds the Debian package from the optimised build and checks what it holds: the game, the
# server, the content, the desktop entry and icon (and the server's unit when the tree has one),
# and the runtime libraries and font it depends on. A full install into a fresh Debian 12 root is
# packaging/check-deb.sh (slow, needs the mirror).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$root/build/release"
version="$(sed -n 's/^project(Duelhall VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")"
deb="$build/duelhall_${version}_amd64.deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || { echo "debian-package: no $deb" >&2; exit 1; }
files="$(dpkg-deb -c "$deb" | awk '{print $6}')"
wanted=(./usr/bin/duelhall ./usr/bin/duelhall-leaderboard ./usr/share/applications/duelhall.desktop
    ./usr/share/icons/hicolor/scalable/apps/duelhall.svg ./usr/share/duelhall/content/characters.json
    ./usr/share/duelhall/content/lan_en ./usr/share/duelhall/content/lan_ru)
[ -f "$root/packaging/duelhall-leaderboard.service" ] &&
    wanted+=(./usr/lib/systemd/system/duelhall-leaderboard.service)
for f in "${wanted[@]}"; do
    grep -qxF "$f" <<<"$files" || { echo "debian-package: $f is missing" >&2; exit 1; }
done
depends="$(dpkg-deb -f "$deb" Depends)"
for lib in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-mixer-2.0-0 librsvg2-2 libcurl4 libsqlite3-0 fonts-dejavu-core; do
    grep -q "$lib" <<<"$depends" || { echo "debian-package: does not depend on $lib: $depends" >&2; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Package)" = duelhall ] && [ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ]
echo "debian-package: $(basename "$deb") holds the game, the server and their files"
