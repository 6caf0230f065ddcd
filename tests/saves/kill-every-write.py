#!/usr/bin/env python3
"""Kills the game at each write of a play-through in turn and checks the save it leaves.

The game stops itself with SIGKILL right after its N-th write statement
(DUELHALL_PREFS_KILL_AT_WRITE) and lists every commit with the keys it left
(DUELHALL_PREFS_TRACE). After each kill the save file must hold exactly the last commit before
it: never a part of a group of writes. Every commit must also be a save the game could have
made: experience below its level's threshold, wins within battles, a wiped store set up again,
and the rules of this road's battle and case.
Usage: kill-every-write.py GAME SCRIPT
"""
import json
import os
import signal
import sqlite3
import subprocess
import sys
import tempfile

game, script = sys.argv[1], sys.argv[2]


def run(data, trace, kill_at):
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy",
               DUELHALL_PREFS_TRACE=trace, DUELHALL_PREFS_KILL_AT_WRITE=str(kill_at))
    # Port 9 refuses at once: the uploads fail the same way in every run.
    return subprocess.run([game, "--headless", "--fast", "--seed", "7", "--data-dir", data,
                           "--leaderboard", "http://127.0.0.1:9", "--script", script],
                          env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=300).returncode


def stored(data):
    path = os.path.join(data, "prefs.sqlite")
    if not os.path.exists(path):
        return {}
    db = sqlite3.connect(path)
    try:
        return {key: value for key, _, value in db.execute("SELECT key, type, value FROM prefs")}
    except sqlite3.OperationalError:  # killed before the table was made
        return {}
    finally:
        db.close()


def commits(trace):
    if not os.path.exists(trace):
        return []
    with open(trace, encoding="utf-8") as f:
        return [json.loads(line) for line in f]


def could_be_saved(keys):
    """Why a committed save is one the game could not have made, or None."""
    for key, value in keys.items():
        if key.endswith("_player_xp"):
            level = keys.get(key[:-3] + "_lvl", 0)
            if not 0 <= value < 50 * 2 ** level:
                return f"{key} = {value} at level index {level}"
    if keys.get("_winBattlesCount", 0) > keys.get("_allBattlesCount", 0):
        return "more wins than battles"
    if keys.get("_allDataClearFlag") == 1 and (keys.get("char42_player", 0) < 4 or not keys.get("_myPlayer")):
        return "wiped but not set up"
    if keys.get("_caseCount", 0) < 0:
        return "a negative case count"
    # This road's own rules, once its starting values are set (29 battles and wins, one case, the
    # fighter at level index 20): each won battle raises the level once, and each card of the
    # level's characters came from a win or from a case no longer stored (the first case, or one
    # a win brought).
    if "_winBattlesCount" in keys:
        won = keys["_winBattlesCount"] - 29
        if keys.get("_allBattlesCount", 0) - 29 != won or keys.get("char42_player_lvl", 0) - 20 != won:
            return "the battle's counters, card and level disagree"
        cards = sum(v for k, v in keys.items() if k.endswith("_player") and k[:6] not in
                    ("char42", "char31", "char32", "char33"))
        if not won + 1 <= cards + keys.get("_caseCount", 0) <= 2 * won + 1:
            return f"{cards} cards and {keys.get('_caseCount', 0)} cases after {won} wins and one case"
    return None


failures = 0
kills = inside_groups = 0
with tempfile.TemporaryDirectory() as work:
    n = 1
    while True:
        data = os.path.join(work, f"data{n}")
        trace = os.path.join(work, f"trace{n}.txt")
        status = run(data, trace, n)
        done = commits(trace)
        if status != -signal.SIGKILL:
            if status != 0:
                print(f"FAIL: the run without a kill at write {n} ended with {status}")
                failures += 1
            # The run that was never killed made every commit the others made before their kill.
            for commit in done:
                why = could_be_saved(commit["keys"])
                if why:
                    failures += 1
                    print(f"FAIL: the commit at write {commit['write']} is no save the game could make: {why}")
            break
        kills += 1
        expected = done[-1]["keys"] if done else {}
        if not done or done[-1]["write"] != n:
            inside_groups += 1
        # The write trace prints a secret's value as "(hidden)", like every tool that lists the
        # store: such a key is checked for being there, not for its value.
        found = {k: "(hidden)" if k.endswith("Secret") else v for k, v in stored(data).items()}
        if found != expected:
            failures += 1
            diff = {k: (expected.get(k), found.get(k)) for k in set(expected) | set(found)
                    if expected.get(k) != found.get(k)}
            print(f"FAIL: killed at write {n}, the save differs from the last commit: {diff}")
        n += 1

print(f"killed at each of {kills} writes ({inside_groups} inside a group of writes); "
      f"{failures} failures")
sys.exit(1 if failures or kills == 0 else 0)
