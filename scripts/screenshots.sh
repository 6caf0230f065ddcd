#!/usr/bin/env bash
# Makes the README's screenshots with the game's own automation driver, headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
game="${1:-$root/build/play/app/duelhall}"
out="$root/docs/screenshots"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
mkdir -p "$out"
"$game" --headless --seed 3 --data-dir "$data" --system-language en --script - >/dev/null <<SCRIPT
advance 1.5
shot $out/main-menu.png
prefset char03_player int 4
prefset char11_player int 2
prefset char42_player_lvl int 3
click PlayButton
wait-scene LevelMap 10
advance 1.5
click Level1
advance 1
shot $out/level-map.png
click LevelWindowPlayButton
wait-scene GameScene 15
advance 6
click SkillButton1
advance 0.6
shot $out/battle.png
repeat 60
click AttackButton
advance 0.85
end
advance 3
shot $out/outcome.png
SCRIPT
echo "screenshots written to $out"
