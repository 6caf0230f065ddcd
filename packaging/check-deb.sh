#!/usr/bin/env bash
# Installs a built duelhall_<version>_amd64.deb with apt into a fresh Debian 12 root, the way a
# player's machine would get it, and starts the installed game there from its desktop entry's
# command (headless, one look at the main menu). Needs root, debootstrap and Debian's mirror.
#   packaging/check-deb.sh build/play/duelhall_0.1.0_amd64.deb [ROOT]
# ROOT (default: a new folder under /tmp) is made with debootstrap unless it already holds a
# system, so a second run can reuse it; it is not removed.
set -euo pipefail
deb="$(realpath "$1")"
root="${2:-$(mktemp -d /tmp/duelhall-deb-root.XXXXXX)}"
[ "$(id -u)" = 0 ] || { echo "check-deb: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "check-deb: install debootstrap first" >&2; exit 1; }
if [ ! -x "$root/usr/bin/apt-get" ]; then
    echo "== debootstrap bookworm into $root"
    debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian >"$root.debootstrap.log" 2>&1 ||
        { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
fi
mounted=()
cleanup() {
    for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[$i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
for fs in proc sys dev; do
    mount --bind "/$fs" "$root/$fs"
    mounted+=("$root/$fs")
done
cp "$deb" "$root/tmp/"
name="$(basename "$deb")"
echo "== apt install ./$name"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "/tmp/$name"
echo "== installed files"
chroot "$root" dpkg -L duelhall | grep -E '^/usr/bin/|\.desktop$|/apps/duelhall\.svg$|\.service$|/content$'
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/duelhall.desktop")"
echo "== starting the menu entry's command: $exec_line"
printf 'wait-scene MainMenu\nexpect-text PlayButton PLAY\nadvance 1\nshot /tmp/installed-menu.png\nquit\n' >"$root/tmp/look.txt"
chroot "$root" env -i PATH=/usr/bin:/bin HOME=/tmp SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    $exec_line --headless --system-language en --data-dir /tmp/duelhall-data --script /tmp/look.txt |
    grep -v '^log ' | tee "$root/tmp/look.out"
grep -q '^error ' "$root/tmp/look.out" && { echo "check-deb: the installed game failed" >&2; exit 1; }
chroot "$root" duelhall-leaderboard --help >/dev/null
echo "check-deb: the installed game's menu is in $root/tmp/installed-menu.png"
echo "check-deb: $name installs with apt into a fresh Debian 12 and the game starts"
