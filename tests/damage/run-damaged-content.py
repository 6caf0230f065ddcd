#!/usr/bin/env python3
"""Plays the installed game's first minute over content damaged in the ways a disk, a copy or a
hand can damage it, one damage at a time. The game must never abort: it reaches the main menu,
exits normally, and its log names the file and the reason; a broken language file gives way to
English with one line on the menu.

The game finds its content in <prefix>/share/duelhall/content beside <prefix>/bin/duelhall, so
each case copies the game and its content into a folder of its own.
Usage: run-damaged-content.py GAME CONTENT_DIR
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

game, content = sys.argv[1], sys.argv[2]


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_folder(path):
    os.remove(path)
    os.mkdir(path)


def shifted(path):
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    write(path, b"\n".join(lines[1:]))


NESTED = b"[" * 200000 + b"]" * 200000
# (what, damage, language, log fragments that must appear, script lines that must pass)
FALLBACK = ["expect-active LanguageNoticeBanner true", "expect-text PlayButton PLAY"]
CASES = [
    ("a folder for characters.json", lambda c: make_folder(f"{c}/characters.json"), "en",
     ["characters.json:0: cannot read", "a folder where a file was expected"], []),
    ("a folder for lan_ru", lambda c: make_folder(f"{c}/lan_ru"), "ru",
     ["lan_ru is not a plain file, so no language file", "no language file for \"ru\"; the game shows English"],
     FALLBACK),
    ("skills.json nested 200000 deep", lambda c: write(f"{c}/skills.json", NESTED), "en",
     ["skills.json:1: malformed JSON: nested deeper than 64 levels"], []),
    ("characters.json of the wrong types", lambda c: write(f"{c}/characters.json", b'{"characters": [{"key": 5, "hp": "many", "skills": {}}], "x": null}'), "en",
     ["characters.json:"], []),
    ("levels.json cut off half-way", lambda c: write(f"{c}/levels.json", open(f"{c}/levels.json", "rb").read()[:700]), "en",
     ["levels.json:", "malformed JSON"], []),
    ("skills.json with NUL bytes", lambda c: write(f"{c}/skills.json", b"\0" * 64), "en",
     ["skills.json:1: malformed JSON"], []),
    ("levels.json of 17 MB", lambda c: write(f"{c}/levels.json", b" " * (17 << 20)), "en",
     ["levels.json", "too large"], []),
    ("an empty lan_ru", lambda c: write(f"{c}/lan_ru", b""), "ru",
     ["lan_ru cannot be used (it holds no translations)"], FALLBACK),
    ("lan_ru with keys and texts swapped", lambda c: shifted(f"{c}/lan_ru"), "ru",
     ["lan_ru cannot be used (line 1 should hold a key"], FALLBACK),
    ("lan_ru of random bytes", lambda c: write(f"{c}/lan_ru", random.Random(7).randbytes(4000)), "ru",
     ["lan_ru cannot be used (it is not UTF-8 text)"], FALLBACK),
    ("lan_en missing", lambda c: os.remove(f"{c}/lan_en"), "en",
     ["there is no English file (lan_en)"], ["expect-active LanguageNoticeBanner false"]),
    ("the buttons' picture missing", lambda c: os.remove(f"{c}/art/ui/button.svg"), "en",
     ["Picture not found: button"], []),
]

failures = 0
with tempfile.TemporaryDirectory() as work:
    for number, (what, damage, language, fragments, checks) in enumerate(CASES):
        prefix = os.path.join(work, str(number))
        os.makedirs(f"{prefix}/bin")
        shutil.copy2(game, f"{prefix}/bin/duelhall")
        copy = f"{prefix}/share/duelhall/content"
        shutil.copytree(content, copy)
        damage(copy)
        script = os.path.join(prefix, "script.txt")
        with open(script, "w", encoding="utf-8") as f:
            f.write("wait-scene MainMenu 2\nadvance 1\n" + "".join(line + "\n" for line in checks) +
                    "click PlayButton\nwait-scene LevelMap 2\nquit\n")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        run = subprocess.run([f"{prefix}/bin/duelhall", "--headless", "--seed", "7", "--data-dir",
                              f"{prefix}/data", "--leaderboard", "http://127.0.0.1:9",
                              "--system-language", language, "--script", script],
                             env=env, capture_output=True, timeout=120)
        out = run.stdout.decode("utf-8", "replace")
        problems = []
        if run.returncode != 0:
            problems.append(f"exit status {run.returncode}")
        problems += [line for line in out.splitlines() if line.startswith("error ")]
        for fragment in fragments:
            if not any(fragment in line for line in out.splitlines() if line.startswith("log ")):
                problems.append(f"no log line with {fragment!r}")
        if problems:
            failures += 1
            print(f"FAIL {what}: " + "; ".join(problems))
            print("  stderr: " + run.stderr.decode("utf-8", "replace")[-600:])
        else:
            print(f"ok   {what}")
print(f"{len(CASES) - failures} of {len(CASES)} damaged contents handled")
sys.exit(1 if failures else 0)
