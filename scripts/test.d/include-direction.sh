#!/usr/bin/env bash
# Checks which folder may include which (docs/ARCHITECTURE.md explains the layers):
#   platform/            never includes game/, scenes/ or app/
#   game/                never includes scenes/ or app/
#   game/common/         includes nothing else of game/
#   game/<subsystem>/    includes only its own folder and game/common/ (game/autoplay, which plays
#                        the game as a player would, may use every subsystem)
#   scenes/              never includes app/
#   server/              includes nothing of the game (platform/, game/, scenes/, app/), but for
#                        server/replay/, which runs the game's headless progress replay and
#                        includes only scenes/simulation/ and platform/ outside backend/
#   platform/backend/    is included only by itself, app/ and the tests, tools and benchmarks:
#                        the rest of platform/ (duelhall_platform_headless), game/ and scenes/
#                        are the headless battle that replays records and builds without SDL
#   SDL, libcurl, SQLite, hiredis and cpp-httplib only in their backend or the server's code.
# Prints every line that breaks a rule and fails; takes well under a second.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$root"

broken=0
report() {  # file:line, included name, rule
    echo "include-direction: $1 includes \"$2\": $3"
    broken=$((broken + 1))
}

# Where a third-party header may be included: sets `allowed` to folder prefixes, or "".
allowed_for() {
    case "$1" in
        SDL.h | SDL_*.h | SDL2/*) allowed="platform/backend/sdl/" ;;
        curl/*) allowed="platform/backend/curl/" ;;
        sqlite3.h) allowed="platform/backend/sqlite/ server/ tests/server/ bench/server/ fuzz/" ;;
        hiredis/* | httplib.h) allowed="server/ tests/server/ bench/server/ fuzz/" ;;
        *) allowed="" ;;
    esac
}

include_re='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]+)[">]'
while IFS= read -r text; do
    [[ "$text" =~ $include_re ]] || continue
    file="${BASH_REMATCH[1]}"
    where="$file:${BASH_REMATCH[2]}"
    inc="${BASH_REMATCH[3]}"
    layer="${file%%/*}"
    rest="${file#*/}"
    sub="${rest%%/*}"
    inc_layer="${inc%%/*}"
    case "$layer" in
        platform)
            case "$inc_layer" in game | scenes | app)
                report "$where" "$inc" "the platform knows nothing of the game (no game/, scenes/, app/)" ;;
            esac ;;
        game)
            case "$inc_layer" in scenes | app)
                report "$where" "$inc" "game/ never includes scenes/ or app/" ;;
            esac
            if [ "$inc_layer" = game ]; then
                inc_rest="${inc#game/}"
                inc_sub="${inc_rest%%/*}"
                if [ "$sub" = common ] && [ "$inc_sub" != common ]; then
                    report "$where" "$inc" "game/common/ is below every subsystem and includes none"
                elif [ "$sub" != common ] && [ "$sub" != autoplay ] && [ "$inc_sub" != "$sub" ] &&
                    [ "$inc_sub" != common ]; then
                    report "$where" "$inc" "a subsystem includes only its own folder and game/common/ (move what both need to game/common/)"
                fi
            fi ;;
        scenes)
            [ "$inc_layer" = app ] && report "$where" "$inc" "scenes/ never includes app/" ;;
        server)
            if [ "$sub" = replay ]; then
                case "$inc" in
                    scenes/simulation/* | platform/*) ;;
                    game/* | scenes/* | app/*)
                        report "$where" "$inc" "server/replay/ reaches the game only through its headless replay (scenes/simulation/)" ;;
                esac
            else
                case "$inc_layer" in platform | game | scenes | app)
                    report "$where" "$inc" "the server uses nothing of the game (only server/replay/ runs its replay)" ;;
                esac
            fi ;;
    esac
    if [[ "$inc" == platform/backend/* ]]; then
        case "$file" in
            platform/backend/* | app/* | tests/* | tools/* | bench/* | fuzz/*) ;;
            *) report "$where" "$inc" "game/, scenes/ and platform/ outside backend/ are the headless battle; they reach the backends through the platform's interfaces" ;;
        esac
    fi
    allowed_for "$inc"
    if [ -n "$allowed" ]; then
        ok=0
        for prefix in $allowed; do
            [[ "$file" == "$prefix"* ]] && ok=1
        done
        [ $ok = 1 ] || report "$where" "$inc" "only $allowed may include it; elsewhere go through the platform's interfaces"
    fi
done < <(find app bench fuzz game platform scenes server tests tools \
    \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \) -print0 2>/dev/null |
    xargs -0 grep -nE '^[[:space:]]*#[[:space:]]*include' /dev/null)

if [ $broken -gt 0 ]; then
    echo "include-direction: $broken include(s) break the layering"
    exit 1
fi
echo "include-direction: every include points the allowed way"
