#!/usr/bin/env bash
# Every C++ file of the project is laid out as .clang-format says. Lists the files that differ
# and how to fix them; takes a few seconds.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
    echo "clang-format: not installed (scripts/ensure-deps.sh installs it)"
    exit 1
fi

differs() {  # prints the file when clang-format would change it
    clang-format --style=file "$1" | cmp -s - "$1" || echo "$1"
}
export -f differs

list="$(find app bench fuzz game platform scenes server tests tools \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 2>/dev/null |
    xargs -0 -P "$(nproc)" -I{} bash -c 'differs "$1"' _ {} | sort)"
if [ -n "$list" ]; then
    echo "clang-format: these files differ from .clang-format:"
    echo "$list" | sed 's/^/    /'
    echo "clang-format: fix them with: clang-format -i $(echo "$list" | tr '\n' ' ')"
    exit 1
fi
echo "clang-format: every C++ file matches .clang-format"
