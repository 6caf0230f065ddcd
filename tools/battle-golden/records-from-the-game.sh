#!/usr/bin/env bash
# The records the game itself keeps replay to themselves: the game (duelhall, headless) plays a
# battle opened directly by the driver's clicks between frames, and then the attract mode plays
# the whole road (map, pre-battle screen, battle, outcome) for some minutes, each in a save of its
# own; every record queued in the save is then replayed by duelhall-battle-golden --replay.
# Usage: records-from-the-game.sh DUELHALL BATTLE_GOLDEN
set -euo pipefail
game="$1"
golden="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Prints every record queued in the save, oldest first, from the driver's `prefs` answer.
records_of() {
    python3 -c '
import json, sys
prefs = next(json.loads(l[6:]) for l in open(sys.argv[1]) if l.startswith("prefs "))
first, next_ = prefs.get("_battleRecordFirst", 0), prefs.get("_battleRecordNext", 0)
if next_ <= first:
    sys.exit("no battle record in the save")
for n in range(first, next_):
    print(prefs["_battleRecord_%d" % (n % 300)])
' "$1"
}

{
    echo "frames 2"
    echo "repeat 500"
    echo "click AttackButton"
    echo "click SkillButton1"
    echo "click HealButton"
    echo "advance 0.1"
    echo "end"
    echo "prefs"
} >"$work/battle.txt"
"$game" --headless --data-dir "$work/direct" --scene GameScene --seed 5 --script "$work/battle.txt" \
    >"$work/direct.out" 2>&1 || true
records_of "$work/direct.out" >"$work/records.txt"

printf 'advance 600\nprefs\n' >"$work/autoplay.txt"
"$game" --headless --autoplay --fast --data-dir "$work/auto" --seed 3 --script "$work/autoplay.txt" \
    >"$work/auto.out" 2>&1
records_of "$work/auto.out" >>"$work/records.txt"

"$golden" --replay "$work/records.txt"
