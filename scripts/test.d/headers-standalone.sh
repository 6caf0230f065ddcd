#!/usr/bin/env bash
# Every header of the project compiles on its own: it includes what it uses from the project, so
# that it can be included first anywhere. Each header is the only line of a translation unit,
# checked for syntax only, in parallel. The standard library comes precompiled
# to keep this quick; what is checked is the project's own includes. Prints each header that
# fails with the compiler's first errors.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"
cxx="${CXX:-c++}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -I"$root" -I"$root/tests" -I"$root/tests/server" -I"$root/server")
# shellcheck disable=SC2207
flags+=($(pkg-config --cflags sdl2 SDL2_ttf SDL2_mixer libcurl sqlite3 librsvg-2.0 cpp-httplib hiredis 2>/dev/null))

cat >"$work/prelude.h" <<'PRELUDE'
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
PRELUDE
pch_flags=()
for flag in "${flags[@]}"; do
    [ "$flag" = -fsyntax-only ] || pch_flags+=("$flag")
done
if "$cxx" "${pch_flags[@]}" -x c++-header "$work/prelude.h" -o "$work/prelude.h.gch" 2>"$work/prelude.log"; then
    flags+=(-include "$work/prelude.h")
else
    echo "headers-standalone: no precompiled prelude (slower):"
    head -n 3 "$work/prelude.log"
fi

check_one() {  # header, work folder, flags...
    local header="$1" dir="$2"
    shift 2
    local log
    log="$dir/$(echo "$header" | tr '/' '_').log"
    if ! printf '#include "%s"\n' "$header" | "$cxx" "$@" -x c++ - -o /dev/null >"$log" 2>&1; then
        echo "$header" >"$log.failed"
    fi
}
export -f check_one
export cxx

# Headers of the browser build need its compiler; that build checks them.
list_headers() {
    find app bench fuzz game platform scenes server tests tools \( -name '*.h' -o -name '*.hpp' \) \
        -not -path 'platform/backend/web*' -print0 2>/dev/null
}
list_headers | xargs -0 -P "$(nproc)" -I{} bash -c 'check_one "$@"' _ {} "$work" "${flags[@]}"

count=$(list_headers | tr -cd '\0' | wc -c)
failed=0
for marker in "$work"/*.failed; do
    [ -e "$marker" ] || continue
    header="$(cat "$marker")"
    echo "headers-standalone: $header does not compile on its own (include what it uses):"
    grep -m 5 -E 'error' "${marker%.failed}" | sed 's/^/    /'
    failed=$((failed + 1))
done
if [ $failed -gt 0 ]; then
    echo "headers-standalone: $failed of $count headers fail"
    exit 1
fi
echo "headers-standalone: all $count headers compile on their own"
