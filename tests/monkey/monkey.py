#!/usr/bin/env python3
"""A seeded random player. It plays the game headless through the automation driver as a careless
and a hostile player would: taps on visible controls and anywhere, drags, several fingers, keys,
odd nicknames, language switches (the language buttons are controls like any other), cases and
rematches, time passing, a leaderboard server killed midway, the game itself killed and started
again on the same save. After every step it checks the save:

  - counts are never below 0, a level index is within 0..25, experience is below its level's
    threshold, and a nickname is a name the server takes (UTF-8, no controls, 24 letters at most);
  - battles, wins, cards, levels and experience never fall (the starting character is set back to
    4 cards by every main menu, experience falls only with a level gained), and the case count
    falls by one only while a case is opened, together with a card given;
  - the selected fighter is owned (4 cards or more);
  - at the end of a session, a way back to the main menu exists.

Any finding (also a crash, a sanitizer report, an "error" answer or a hang) prints the session's
seed and a script that replays it with the game's own --script.

Usage: monkey.py --game GAME [--server SERVER] [--seconds N] [--seed N] [--out DIR]
"""
import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

ODD_NAMES = [
    "Ace\xed\xa0\x80",                 # a surrogate
    "\xf4\x90\x80\x80Bo",              # past U+10FFFF
    "C\xe0\x80\x80d",                  # overlong
    "line\nbreak\tand\x1b[31mescape",
    "x" * 40,                          # past 24 letters
    "Дуэлянт из Москвы и окрестностей",
    "\U0001F600" * 30,
    "<color=#ff0000>Red</color>",
    "A&score=999999&id=1",
    "%00%ff%",
    "\u202eevil",
    "",
    " ",
    "\xc2\x85\xc2\x9f",                # C1 controls
]
KEYS = ["Return", "Escape", "Backspace", "1", "2", "3", "4", "Space", "A", "Keypad 1", "Tab"]
BACK_WORDS = ("Back", "Menu", "Close", "Map", "Home", "Attack")
COUNTERS = ("_allBattlesCount", "_winBattlesCount")
SECRETS = ("char31_player", "char32_player", "char33_player")


def raw(name):
    # Characters below 256 written as \\xNN in ODD_NAMES are single bytes; the rest are UTF-8.
    out = bytearray()
    for c in name:
        if 0x80 <= ord(c) <= 0xff:
            out.append(ord(c))
        else:
            out += c.encode("utf-8")
    return bytes(out)


def threshold(level):
    return min(50 * 2 ** level, 2 ** 31 - 1)


def name_ok(name):
    # The store's strings reach the monkey as JSON, where bytes that are not UTF-8 stand as U+FFFD.
    return len(name) <= 24 and all(not (ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f or c == "\ufffd") for c in name)


class Finding(Exception):
    pass


class Game:
    """The game under the driver, fed one command at a time through a pipe."""

    def __init__(self, binary, data, seed, leaderboard, log):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.process = subprocess.Popen(
            [binary, "--headless", "--seed", str(seed), "--data-dir", data, "--leaderboard", leaderboard,
             "--system-language", "en", "--script", "-"],
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=log, env=env)
        self.sync = 0

    def ask(self, command, timeout=120):
        """Runs one command; its answer lines (log lines apart) and the log lines."""
        self.sync += 1
        marker = f"__monkey_{self.sync}"
        data = raw(command) + b"\n" + f"pref {marker}\n".encode()
        try:
            self.process.stdin.write(data)
            self.process.stdin.flush()
        except BrokenPipeError:
            raise Finding(f"the game ended (status {self.process.poll()}) before `{command[:60]}`")
        answers, logs = [], []
        deadline = time.monotonic() + timeout
        while True:
            if time.monotonic() > deadline:
                raise Finding(f"no answer to `{command[:60]}` within {timeout} s (a hang)")
            line = self.process.stdout.readline()
            if not line:
                raise Finding(f"the game ended (status {self.process.wait()}) during `{command[:60]}`")
            text = line.decode("utf-8", "replace").rstrip("\n")
            if text == f"pref {marker} absent":
                return answers, logs
            (logs if text.startswith("log ") else answers).append(text)

    def kill(self):
        self.process.kill()
        self.process.wait()

    def quit(self):
        try:
            self.process.stdin.write(b"quit\n")
            self.process.stdin.close()
        except BrokenPipeError:
            pass
        try:
            return self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.kill()
            raise Finding("the game did not end after quit")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, binary, work):
        self.binary, self.work, self.process = binary, work, None
        self.port = free_port()

    def start(self):
        if not self.binary or self.process:
            return
        self.process = subprocess.Popen([self.binary, "--listen", f"127.0.0.1:{self.port}", "--data-dir",
                                         os.path.join(self.work, "server")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            with socket.socket() as s:
                if s.connect_ex(("127.0.0.1", self.port)) == 0:
                    return
            time.sleep(0.05)

    def kill(self):
        if self.process:
            self.process.kill()
            self.process.wait()
            self.process = None


class Session:
    def __init__(self, monkey, number, seed, fresh):
        self.monkey, self.number, self.seed = monkey, number, seed
        self.random = random.Random(seed)
        self.data = monkey.data if not fresh else os.path.join(monkey.work, f"data{number}")
        self.fresh = fresh
        self.script = []  # what a replay needs, in order
        self.previous = None
        self.actions = 0
        self.scene = ""

    def run(self, steps):
        m = self.monkey
        if self.fresh and os.path.exists(self.data):
            shutil.rmtree(self.data)
        # The save this session starts from, for the replay of a finding.
        self.start_save = os.path.join(m.work, f"start{self.number}")
        if os.path.exists(self.data):
            shutil.copytree(self.data, self.start_save)
        game_seed = self.random.randrange(1, 1 << 30)
        self.script.append(f"# monkey session {self.number}, seed {self.seed}: "
                           f"duelhall --headless --seed {game_seed} --data-dir DATA --script THIS")
        self.stderr_path = os.path.join(m.work, f"stderr{self.number}.txt")
        with open(self.stderr_path, "wb") as stderr:
            self.game = Game(m.args.game, self.data, game_seed, m.leaderboard(), stderr)
        kill_server_at = self.random.randrange(steps) if m.server.binary and self.random.random() < 0.3 else -1
        try:
            self.do("wait-scene MainMenu 5")
            self.check()
            for step in range(steps):
                if step == kill_server_at:
                    m.server.kill()
                    m.seen["server kills"] += 1
                    self.script.append("# the leaderboard server is killed here")
                self.step()
                self.check()
            if self.random.random() < 0.25:
                # Killed: the next session starts over this save and must find it whole.
                self.script.append("# the game is killed here")
                m.seen["game kills"] += 1
                self.game.kill()
                m.data = self.data
                return
            self.way_back()
            status = self.game.quit()
            if status != 0:
                raise Finding(f"the game ended with status {status}")
            m.data = self.data
        except Finding:
            self.game.kill()
            raise

    def do(self, command, record=True):
        answers, logs = self.game.ask(command)
        self.actions += 1
        self.monkey.actions += 1
        if record:
            self.script.append(command)
        for line in answers:
            if line.startswith("error ") and not self.expected_error(command, line):
                raise Finding(f"`{command[:60]}` answered {line}")
        for line in logs:
            if "runtime error:" in line or "AddressSanitizer" in line:
                raise Finding(line)
        if self.game.process.poll() is not None:
            raise Finding(f"the game ended (status {self.game.process.returncode}) after `{command[:60]}`")
        return answers

    @staticmethod
    def expected_error(command, line):
        # A control the monkey picked may have gone between the tree and the tap (an animation
        # hid it); `type` into a field that is not there is the monkey's own miss.
        return command.startswith("type ") or command.startswith("wait-scene")

    def controls(self):
        answers, _ = self.game.ask("tree")
        found = []
        for line in answers:
            if not line.startswith("show "):
                continue
            o = json.loads(line[5:])
            if o.get("active") and o.get("interactable") and "rect" in o:
                found.append(o)
        return found

    def current_scene(self):
        answers, _ = self.game.ask("scene")
        self.scene = answers[-1].split(" ", 1)[1] if answers else ""
        return self.scene

    def step(self):
        r = self.random
        kind = r.choices(["control", "point", "drag", "fingers", "key", "text", "time", "gift", "name"],
                         weights=[34, 12, 8, 4, 6, 6, 22, 4, 4])[0]
        if kind == "control":
            controls = self.controls()
            if controls:
                x, y, w, h = r.choice(controls)["rect"]
                self.do(f"tap {x + r.uniform(0.1, 0.9) * w:.0f} {y + r.uniform(0.1, 0.9) * h:.0f}")
        elif kind == "point":
            self.do(f"tap {r.uniform(-20, 1300):.0f} {r.uniform(-20, 740):.0f}")
        elif kind == "drag":
            finger = r.choice([0, 1, 2, 7])
            x, y = r.uniform(0, 1280), r.uniform(0, 720)
            self.do(f"down {finger} {x:.0f} {y:.0f}")
            for _ in range(r.randrange(1, 5)):
                x, y = x + r.uniform(-300, 300), y + r.uniform(-200, 200)
                self.do(f"move {finger} {x:.0f} {y:.0f}")
                if r.random() < 0.5:
                    self.do("frames 1")
            self.do(f"up {finger} {x:.0f} {y:.0f}")
        elif kind == "fingers":
            a = (r.uniform(0, 1280), r.uniform(0, 720))
            b = (r.uniform(0, 1280), r.uniform(0, 720))
            self.do(f"down 1 {a[0]:.0f} {a[1]:.0f}")
            self.do(f"down 2 {b[0]:.0f} {b[1]:.0f}")
            self.do(f"up {r.choice([1, 2])} {a[0]:.0f} {a[1]:.0f}")
            self.do(f"up 1 {a[0]:.0f} {a[1]:.0f}")
            self.do(f"up 2 {b[0]:.0f} {b[1]:.0f}")
        elif kind == "key":
            self.do(f"key {r.choice(KEYS)}")
        elif kind == "text":
            self.do(f"text {r.choice(ODD_NAMES).replace(chr(10), ' ')}")
        elif kind == "time":
            if r.random() < 0.5:
                self.do(f"frames {r.randrange(1, 20)}")
            else:
                self.do(f"advance {r.uniform(0.1, 4):.2f}")
        elif kind == "gift":
            # What many battles would bring, so that cases, strong fighters, secrets and the
            # last levels come within a session's reach. The next check takes it as the start.
            prefs = self.prefs()
            gift = r.choice(["cases", "level", "xp", "wins"])
            if gift == "cases":
                self.do(f"prefset _caseCount int {prefs.get('_caseCount', 0) + r.randrange(1, 4)}")
            elif gift == "level":
                self.do(f"prefset char42_player_lvl int {min(25, prefs.get('char42_player_lvl', 0) + r.randrange(1, 8))}")
            elif gift == "xp":
                level = prefs.get("char42_player_lvl", 0)
                self.do(f"prefset char42_player_xp int {max(prefs.get('char42_player_xp', 0), threshold(level) - r.randrange(1, 12))}")
            else:
                battles = prefs.get("_allBattlesCount", 0) + 25
                self.do(f"prefset _allBattlesCount int {battles}")
                self.do(f"prefset _winBattlesCount int {prefs.get('_winBattlesCount', 0) + 25}")
            self.previous = None
        elif kind == "name":
            if self.current_scene() == "ProfileScene":
                self.do(f"type NameInputField {r.choice(ODD_NAMES).replace(chr(10), ' ')}")

    def prefs(self):
        answers, _ = self.game.ask("prefs")
        line = next((a for a in answers if a.startswith("prefs ")), None)
        if line is None:
            raise Finding("`prefs` gave no answer")
        return json.loads(line[6:])

    def check(self):
        now = self.prefs()
        scene = self.current_scene()
        problems = []
        for key, value in now.items():
            if isinstance(value, int):
                if (key.endswith("_player") or key.endswith("_xp") or key in COUNTERS or key == "_caseCount") \
                        and value < 0:
                    problems.append(f"{key} = {value} is below 0")
                if key.endswith("_lvl") and not 0 <= value <= 25:
                    problems.append(f"{key} = {value} is no level index")
                if key.endswith("_xp"):
                    level = now.get(key[:-3] + "_lvl", 0)
                    if level < 25 and value >= threshold(level):
                        problems.append(f"{key} = {value} is not below the threshold of level index {level}")
        name = now.get("_nickName", "")
        if isinstance(name, str) and not name_ok(name):
            problems.append(f"the nickname {name!r} is no name the server takes")
        selected = now.get("_myPlayer")
        if selected and now.get(selected, 0) < 4:
            problems.append(f"the selected fighter {selected} is not owned ({now.get(selected, 0)} cards)")
        before = self.previous
        if before is not None:
            for key in COUNTERS:
                if now.get(key, 0) < before.get(key, 0):
                    problems.append(f"{key} fell from {before.get(key, 0)} to {now.get(key, 0)}")
            gained_card = False
            for key, value in before.items():
                if key.endswith("_player") and isinstance(value, int):
                    after = now.get(key, 0)
                    if after < value and not (key == "char42_player" and after == 4):
                        problems.append(f"the card count of {key} fell from {value} to {after}")
            for key, value in now.items():
                if key.endswith("_player") and isinstance(value, int) and value > before.get(key, 0):
                    gained_card = True
                if key.endswith("_lvl"):
                    old_level = before.get(key, 0)
                    old_xp, new_xp = before.get(key[:-4] + "_xp", 0), now.get(key[:-4] + "_xp", 0)
                    if value < old_level or (value == old_level and new_xp < old_xp):
                        problems.append(f"{key[:-4]} went back from level index {old_level} with {old_xp} xp "
                                        f"to {value} with {new_xp}")
            cases_before, cases_now = before.get("_caseCount", 0), now.get("_caseCount", 0)
            if cases_now < cases_before and (cases_before - cases_now != 1 or not gained_card
                                             or scene != "CasesScene"):
                problems.append(f"the case count fell from {cases_before} to {cases_now} in {scene}"
                                f"{'' if gained_card else ' with no card given'}")
        if problems:
            raise Finding("; ".join(problems))
        seen = self.monkey.seen
        seen["scenes"].add(scene)
        if before is not None:
            seen["battles"] += max(0, now.get("_allBattlesCount", 0) - before.get("_allBattlesCount", 0))
            seen["wins"] += max(0, now.get("_winBattlesCount", 0) - before.get("_winBattlesCount", 0))
            seen["cases opened"] += max(0, before.get("_caseCount", 0) - now.get("_caseCount", 0))
            seen["names stored"] += now.get("_nickName") != before.get("_nickName")
            seen["language switches"] += now.get("_language") != before.get("_language")
        self.previous = now

    def way_back(self):
        """A player can always get back to the main menu: by the controls that lead back (and the
        battle's attack button, which ends a fight either way) and by waiting."""
        for _ in range(300):
            if self.current_scene() == "MainMenu":
                return
            controls = self.controls()
            leading = [c for c in controls if any(w in c["name"] for w in BACK_WORDS)]
            if leading:
                c = self.random.choice(leading)
                x, y, w, h = c["rect"]
                self.do(f"tap {x + w / 2:.0f} {y + h / 2:.0f}")
            self.do("advance 1")
            self.check()
        raise Finding(f"no way back to the main menu from {self.scene}")


class Monkey:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="duelhall-monkey-")
        self.data = None
        self.server = Server(args.server, self.work)
        self.actions = 0
        self.seen = {"scenes": set(), "battles": 0, "wins": 0, "cases opened": 0, "names stored": 0,
                     "language switches": 0, "game kills": 0, "server kills": 0}

    def leaderboard(self):
        self.server.start()
        return f"http://127.0.0.1:{self.server.port}"

    def run(self):
        master = random.Random(self.args.seed)
        sessions = findings = 0
        end = time.monotonic() + self.args.seconds
        while time.monotonic() < end:
            seed = master.randrange(1 << 31)
            fresh = self.data is None or master.random() < 0.3
            session = Session(self, sessions + 1, seed, fresh)
            steps = master.randrange(20, self.args.steps)
            sessions += 1
            try:
                session.run(steps)
            except Finding as finding:
                findings += 1
                replay = os.path.join(self.args.out, f"monkey-{seed}.txt")
                os.makedirs(self.args.out, exist_ok=True)
                with open(replay, "wb") as f:
                    f.write(b"\n".join(raw(line) for line in session.script) + b"\n")
                save = "a fresh save"
                if os.path.exists(session.start_save):
                    save = os.path.join(self.args.out, f"monkey-{seed}-save")
                    shutil.rmtree(save, ignore_errors=True)
                    shutil.copytree(session.start_save, save)
                    save = f"a copy of the save it started from: --data-dir {save}"
                print(f"FINDING in session {session.number} (seed {seed}, after {session.actions} actions "
                      f"in {session.scene or 'no scene'}): {finding}")
                print(f"  replay: {replay} (the game's --seed is on its first line), over {save}")
                with open(session.stderr_path, "rb") as f:
                    tail = f.read()[-1500:].decode("utf-8", "replace").strip()
                if tail:
                    print("  standard error: " + tail.replace("\n", "\n    "))
                self.data = None
        self.server.kill()
        shutil.rmtree(self.work, ignore_errors=True)
        print(f"monkey seed {self.args.seed}: {sessions} sessions, {self.actions} actions, {findings} findings "
              f"in {self.args.seconds:.0f} s")
        seen = dict(self.seen, scenes=" ".join(sorted(self.seen["scenes"])))
        print("  seen: " + ", ".join(f"{k}: {v}" for k, v in seen.items()))
        return findings


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--game", required=True)
    parser.add_argument("--server", help="the leaderboard server binary (none: the board is unreachable)")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=None)
    parser.add_argument("--steps", type=int, default=120, help="most steps of one session")
    parser.add_argument("--out", default=".", help="where replay scripts of findings go")
    args = parser.parse_args()
    if args.seed is None:
        args.seed = random.SystemRandom().randrange(1 << 31)
    print(f"monkey seed {args.seed}", flush=True)
    sys.exit(1 if Monkey(args).run() else 0)


if __name__ == "__main__":
    main()
