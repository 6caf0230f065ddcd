#!/usr/bin/env bash
# Installs the Debian packages of the named sets that are missing: play (building and playing the
# game), web (the browser build) and test (the test suite), each listed in scripts/packages/.
# Without a name it takes every set. As root it runs apt-get itself; otherwise it prints the exact
# command and stops.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
sets=("$@")
[ ${#sets[@]} -eq 0 ] && sets=(play web test)
wanted=()
for set in "${sets[@]}"; do
    list="$here/packages/$set.txt"
    [ -f "$list" ] || { echo "ensure-deps: no package set '$set' (scripts/packages/)" >&2; exit 2; }
    mapfile -t -O "${#wanted[@]}" wanted < <(grep -v -E '^\s*(#|$)' "$list")
done
missing=()
for pkg in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$pkg")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
    echo "Duelhall needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
fi
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
