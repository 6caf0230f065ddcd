#!/usr/bin/env bash
# The progress events the game itself keeps are accepted by the leaderboard's replay: the game
# (duelhall, headless) plays a battle reached from the main menu through the map and the
# pre-battle screen, tapped by the driver's clicks between frames, and then the attract mode
# plays the whole road (map, pre-battle screen, battle, outcome, cases) for some minutes, each in
# a save of its own; every event queued in each save is then verified in turn by
# duelhall-battle-golden --events, from the save's id and start snapshot. The headless game runs
# faster than real time, so the wall-time checks are left out (--untimed).
# Usage: records-from-the-game.sh DUELHALL BATTLE_GOLDEN
set -euo pipefail
game="$1"
golden="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Writes the save's id, its start snapshot and every event queued in it, oldest first, from the
# driver's `prefs` answer, as blocks that each end with a blank line.
events_of() {
    python3 -c '
import json, sys
prefs = next(json.loads(l[6:]) for l in open(sys.argv[1]) if l.startswith("prefs "))
first, next_ = prefs.get("_battleRecordFirst", 0), prefs.get("_battleRecordNext", 0)
if next_ <= first:
    sys.exit("no progress event in the save")
out = open(sys.argv[2], "w")
out.write("id %s\n\n" % prefs["_id"])
out.write(prefs.get("_progressStart", "") + "\n")
for n in range(first, next_):
    out.write(prefs["_battleRecord_%d" % (n % 300)] + "\n")
' "$1" "$2"
}

{
    echo "advance 1"
    echo "click PlayButton"
    echo "wait-scene LevelMap"
    echo "click Level1"
    echo "click LevelWindowPlayButton"
    echo "wait-scene GameScene"
    echo "frames 2"
    echo "repeat 500"
    echo "click AttackButton"
    echo "click SkillButton1"
    echo "click HealButton"
    echo "advance 0.1"
    echo "end"
    echo "prefs"
} >"$work/battle.txt"
"$game" --headless --data-dir "$work/direct" --seed 5 --script "$work/battle.txt" >"$work/direct.out" 2>&1 || true
events_of "$work/direct.out" "$work/direct.events"
"$golden" --events "$work/direct.events" --untimed

printf 'advance 600\nprefs\n' >"$work/autoplay.txt"
"$game" --headless --autoplay --fast --data-dir "$work/auto" --seed 3 --script "$work/autoplay.txt" \
    >"$work/auto.out" 2>&1
events_of "$work/auto.out" "$work/auto.events"
"$golden" --events "$work/auto.events" --untimed
