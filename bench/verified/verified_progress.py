#!/usr/bin/python3
"""Battles of the real game uploaded to a real local leaderboard, which replays each one: what
the board verified must be all of it, and the player's score on the board what the battles
earned. Everything runs on 127.0.0.1 and at the speed of a person playing: the board refuses
battle time that outruns wall time, so each game's battle is paced to the wall clock (its menus,
map and pre-battle screen run as fast as the machine allows).

  offline  GAME SERVER [--battles 50]
      One player plays BATTLES battles from a fresh install through the menu, the map and the
      pre-battle screen; the board is stopped for the middle third and started again on the
      same folder. At the end the save has nothing left to send, nothing was refused, and the
      player's score on the board and in the save equals what the game computes for its own
      progress less what the save started from.
  native   GAME SERVER [--battles 1000] [--players 50]
      The attract mode of PLAYERS games at once (each its own install and id) until BATTLES
      battles are fought; every event they made must be accepted by the board.
  browser  SERVER WEB_ROOT [--battles 200] [--players 5]
      The browser build (scripts/build-web.sh) in headless Chromium, PLAYERS browsers of their
      own, served by the board itself, until BATTLES battles are fought; every event accepted.

Ports: --port (default 18240) and the ones after it. Prints one line per figure and exits 1 when
any check fails.
"""
import argparse
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

failures = []
lock = threading.Lock()


def check(ok, what):
    with lock:
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            failures.append(what)


def say(text):
    with lock:
        print(text, flush=True)


class Board:
    """duelhall-leaderboard on 127.0.0.1:PORT over one data folder, stopped and started again
    at will."""

    def __init__(self, binary, folder, port, web_root=None):
        self.binary, self.folder, self.port, self.web_root = binary, folder, port, web_root
        self.proc = None
        self.log = open(os.path.join(os.path.dirname(folder), "board-%d.log" % port), "a")
        # What the runs before a restart judged (the counts start over with the process).
        self.judged = {}

    @property
    def base(self):
        return "http://127.0.0.1:%d" % self.port

    def start(self):
        args = [self.binary, "--listen", "127.0.0.1:%d" % self.port, "--data-dir", self.folder]
        if self.web_root:
            args += ["--web-root", self.web_root]
        self.proc = subprocess.Popen(args, stdout=self.log, stderr=subprocess.STDOUT)
        for _ in range(400):
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=0.2).close()
                return
            except OSError:
                time.sleep(0.05)
        raise SystemExit("the board did not start; see " + self.log.name)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            for verdict, count in self.own_verdicts().items():
                self.judged[verdict] = self.judged.get(verdict, 0) + count
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(30)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc = None

    def get(self, path):
        with urllib.request.urlopen(self.base + path, timeout=10) as answer:
            return answer.read().decode("utf-8")

    def verdicts(self):
        """The progress events the board judged since it was first started, by verdict (its
        metrics, with those of earlier runs), leaving out verdicts of none."""
        counts = dict(self.judged)
        for verdict, count in self.own_verdicts().items():
            counts[verdict] = counts.get(verdict, 0) + count
        return {verdict: count for verdict, count in counts.items() if count}

    def own_verdicts(self):
        counts = {}
        for line in self.get("/metrics").splitlines():
            m = re.match(r'duelhall_progress_events_total\{verdict="([^"]+)"\} (\d+)', line)
            if m:
                counts[m.group(1)] = int(m.group(2))
        return counts

    def top(self):
        """name -> score of the board's top list."""
        rows = {}
        for line in self.get("/inapp/toplist.php").splitlines():
            fields = line.split("=", 3)
            if len(fields) == 4:
                rows[fields[3]] = int(fields[2])
        return rows


class Game:
    """The native game, headless, driven through the automation driver over a pipe; in a
    battle its frames never run ahead of the wall clock since the battle began."""

    def __init__(self, binary, folder, board_url, seed, autoplay=False):
        args = [binary, "--headless", "--data-dir", folder, "--leaderboard", board_url, "--seed", str(seed),
                "--system-language", "en", "--script", "-"]
        if autoplay:
            args.insert(2, "--autoplay")
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1, env=env)
        self.game_time = 0.0
        self.scene = ""
        self.battle_from = None  # (wall, game time) when the battle scene was first seen
        self.log = []

    def run(self, script):
        """Answer lines of the commands; game time is followed through "advance" answers."""
        self.proc.stdin.write(script.strip() + "\npref __done__\n")
        self.proc.stdin.flush()
        lines = []
        while True:
            line = self.proc.stdout.readline()
            if not line:
                raise RuntimeError("the game ended: " + "\n".join(lines[-20:]))
            line = line.rstrip("\n")
            if line.startswith("pref __done__"):
                return lines
            lines.append(line)
            if line.startswith("log "):
                self.log.append(line[4:])
            follow(self, line)

    def pace(self):
        """In a battle: waits until the wall clock has caught up with the battle's time."""
        if self.scene != "GameScene":
            self.battle_from = None
            return
        if self.battle_from is None:
            self.battle_from = (time.monotonic(), self.game_time)
            return
        ahead = (self.game_time - self.battle_from[1]) - (time.monotonic() - self.battle_from[0])
        if ahead > 0:
            time.sleep(ahead)

    def play(self, seconds, step=0.5):
        """Game time, a battle's at the wall clock's pace."""
        end = self.game_time + seconds
        while self.game_time < end:
            self.run("advance %g\nscene" % step)
            self.pace()

    def pref(self, key):
        for line in self.run("pref " + key):
            parts = line.split(" ", 3)
            if parts[0] == "pref" and parts[1] == key:
                if parts[2] == "int":
                    return int(parts[3])
                return None if parts[2] == "absent" else parts[3]
        return None

    def active(self, name):
        for line in self.run("show " + name):
            if line.startswith("show "):
                return json.loads(line[5:]).get("active", False)
        return False

    def queued(self):
        return max(0, (self.pref("_battleRecordNext") or 0) - (self.pref("_battleRecordFirst") or 0))

    def quit(self):
        try:
            self.proc.stdin.write("quit\n")
            self.proc.stdin.close()
            self.proc.wait(30)
        except (BrokenPipeError, subprocess.TimeoutExpired):
            self.proc.kill()


def follow(game, line):
    """Game time and the open scene, as the driver's answers tell them."""
    m = re.match(r"advance (\d+(?:\.\d+)?)", line)
    if m:
        game.game_time = float(m.group(1))
    if line.startswith("scene "):
        game.scene = line[6:]


CLOSE_REWARDS = "\n".join("click %s\nadvance 0.3" % b for b in (
    "SecretCharOpenedWindowCloseButton", "NewLevelWindowCloseButton", "CaseWindowCloseButton"))


def menu_again(game):
    """Out of the menu and back, so that it computes the score anew and sends what waits."""
    game.run("click ProfileButton\nwait-scene ProfileScene 3\nclick BackButton\nwait-scene MainMenu 3")
    game.play(1.0)


def fight_one(game):
    """One battle from the main menu and back to it: the map's first level, the pre-battle
    screen, the attack button pressed until one side falls, the outcome, the menu."""
    game.run("click PlayButton\nwait-scene LevelMap 3\nadvance 0.6\nclick Level1\nadvance 0.4\n"
             "click LevelWindowPlayButton\nwait-scene PreGameScene 3\nwait-scene GameScene 8\nscene")
    game.pace()
    # Every button pressed as soon as it takes a press (a press it refuses would end a script
    # in the browser), each tenth of a second of the battle.
    buttons = ("AttackButton", "SkillButton1", "SkillButton2", "SkillButton3")
    won = None
    for _ in range(3000):
        # The page runs its frames itself between commands, at the display's pace: there the
        # battle only needs watching.
        step = "frames 0" if getattr(game, "live", False) else "advance 0.1"
        lines = game.run(step + "\nscene\n" + "\n".join("show " + n for n in buttons + ("WinWindow", "LoseWindow")))
        if getattr(game, "live", False):
            time.sleep(0.1)
        else:
            game.pace()
        shown = {o["name"]: o for o in (json.loads(l[5:]) for l in lines if l.startswith("show "))}
        if shown.get("WinWindow", {}).get("active") or shown.get("LoseWindow", {}).get("active"):
            won = bool(shown["WinWindow"].get("active"))
            break
        ready = [n for n in buttons if shown.get(n, {}).get("active") and shown[n].get("interactable")]
        if ready:
            game.run("\n".join("click " + n for n in ready))
    if won is None:
        raise RuntimeError("the battle did not end")
    game.play(3.0)
    prefix = "WinWindow" if won else "LoseWindow"
    for _ in range(4):
        game.run("click %sMenuButton\nadvance 0.3" % prefix)
        lines = game.run("wait-scene MainMenu 3")
        if any(l == "scene MainMenu" for l in lines):
            break
        game.run(CLOSE_REWARDS)
    game.play(1.0)
    return won


def drain(game, seconds=120):
    """Screens opened until the save has nothing left to send (or `seconds` of wall time)."""
    end = time.monotonic() + seconds
    while game.queued() and time.monotonic() < end:
        menu_again(game)
        game.play(2.0)
    return game.queued()


def offline(args, work):
    board = Board(args.server, os.path.join(work, "board"), args.port)
    board.start()
    game = Game(args.game, os.path.join(work, "game"), board.base, 7)
    try:
        game.run("wait-scene MainMenu 3")
        game.play(1.0)
        # A fighter from before (the board starts the player from it) that wins the first level
        # quickly but meets no secret fighter's feat yet: a feat met by the start is the start's
        # own, while the game's score of the start counts its secret only once it has joined.
        game.run("prefset char42_player_lvl int 3\nprefset _nickName string Offline")
        menu_again(game)
        baseline = game.pref("_lbScore")
        stop_at, start_at = args.battles // 3, 2 * args.battles // 3
        wins = 0
        for battle in range(args.battles):
            if battle == stop_at:
                board.stop()
                say("board stopped after %d battles (%d wait)" % (battle, game.queued()))
            if battle == start_at:
                waiting = game.queued()
                board.start()
                say("board started again after %d battles, %d waiting" % (battle, waiting))
                check(waiting >= start_at - stop_at, "the battles fought offline waited in the save")
            wins += fight_one(game)
        left = drain(game)
        score = game.pref("_lbScore")
        verified = game.pref("_verifiedScore")
        top = board.top()
        counts = board.verdicts()
        say("battles %d, won %d; the game's own score %d from %d; verified %s; on the board %s; verdicts %s" %
            (args.battles, wins, score, baseline, verified, top.get("Offline"), counts))
        check(left == 0, "nothing is left to send (%d)" % left)
        check(counts.get("accepted", 0) == args.battles and sum(counts.values()) == counts.get("accepted", 0),
              "every battle was accepted, none refused")
        check(verified == score - baseline, "the save's verified score is what its battles earned")
        check(top.get("Offline") == score - baseline, "the board's score is what the battles earned")
        refused = [l for l in game.log if "refused" in l]
        check(not refused, "no refusal in the game's log" + ("" if not refused else ": " + refused[0]))
    finally:
        game.quit()
        board.stop()


def native(args, work):
    board = Board(args.server, os.path.join(work, "board"), args.port)
    board.start()
    fought = [0]
    games = []
    results = {}

    def player(i):
        game = Game(args.game, os.path.join(work, "game%d" % i), board.base, 100 + i, autoplay=True)
        games.append(game)
        # Before the map: a seasoned fighter (the board's start for this player) for short battles.
        game.run("prefset char42_player_lvl int 14")
        while True:
            with lock:
                if fought[0] >= args.battles:
                    break
            before = game.pref("_allBattlesCount") or 0
            game.play(2.0)
            after = game.pref("_allBattlesCount") or 0
            with lock:
                fought[0] += after - before
        # The attract mode goes on to the next battle; sends what waits after each outcome.
        end = time.monotonic() + 120
        while game.queued() and time.monotonic() < end:
            game.play(2.0)
        results[i] = (game.pref("_allBattlesCount") or 0, game.queued(),
                      sum("refused" in l for l in game.log))
        game.quit()

    players_all_verified("native", args, board, player, results)


def players_all_verified(kind, args, board, player, results):
    """Runs `player(i)` for every player at once; each leaves in results[i] its battles, the
    events left in its save and the refusals in its log. Every battle must be verified."""
    threads = [threading.Thread(target=player, args=(i,)) for i in range(args.players)]
    started = time.monotonic()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    took = time.monotonic() - started
    counts = board.verdicts()
    battles = sum(r[0] for r in results.values())
    left = sum(r[1] for r in results.values())
    refused = sum(r[2] for r in results.values())
    accepted = counts.get("accepted", 0)
    say("%s: %d players, %d battles in %.0f s; verdicts %s; left in saves %d" %
        (kind, args.players, battles, took, counts, left))
    check(len(results) == args.players, "every player finished")
    check(battles >= args.battles, "at least %d battles fought" % args.battles)
    check(left == 0, "every save sent everything")
    check(refused == 0 and sum(counts.values()) == accepted, "none refused")
    check(accepted >= battles, "100 %% verified: %d of %d" % (accepted, battles))
    board.stop()


def browser(args, work):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
    import browser_road as road

    board = Board(args.server, os.path.join(work, "board"), args.port, web_root=args.web_root)
    board.start()
    fought = [0]
    results = {}

    class Page:
        """The page driven like Game, its frames paced to the wall clock."""

        live = True

        def __init__(self, driver):
            self.driver, self.game_time, self.scene, self.battle_from, self.log = driver, 0.0, "", None, []

        def run(self, script):
            lines = road.run(self.driver, script)
            for line in lines:
                follow(self, line)
                if line.startswith("log "):
                    self.log.append(line[4:])
            return lines

        pace, play, pref, active, queued = Game.pace, Game.play, Game.pref, Game.active, Game.queued

    def player(i):
        driver = road.open_browser(os.path.join(work, "profile%d" % i))
        try:
            # A small screen at one pixel a point: the software renderer draws a frame quickly, so
            # the game keeps the wall clock's pace (the phone's own size is the browser test's).
            driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                   {"width": 640, "height": 360, "deviceScaleFactor": 1, "mobile": True})
            driver.get(board.base + "/")
            road.wait_ready(driver)
            page = Page(driver)
            page.run("wait-scene MainMenu 3")
            page.play(1.0)
            page.run("prefset char42_player_lvl int 14")
            menu_again(page)
            while True:
                with lock:
                    if fought[0] >= args.battles:
                        break
                    fought[0] += 1
                fight_one(page)
            drain(page)
            results[i] = (page.pref("_allBattlesCount") or 0, page.queued(), sum("refused" in l for l in page.log))
        finally:
            driver.quit()

    players_all_verified("browser", args, board, player, results)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["offline", "native", "browser"])
    parser.add_argument("paths", nargs=2)
    parser.add_argument("--battles", type=int)
    parser.add_argument("--players", type=int)
    parser.add_argument("--port", type=int, default=18240)
    args = parser.parse_args()
    if args.mode == "browser":
        args.server, args.web_root = args.paths
        args.battles, args.players = args.battles or 200, args.players or 5
    else:
        args.game, args.server = args.paths
        args.battles = args.battles or (50 if args.mode == "offline" else 1000)
        args.players = args.players or 50
    work = tempfile.mkdtemp(prefix="duelhall-verified-")
    try:
        {"offline": offline, "native": native, "browser": browser}[args.mode](args, work)
    finally:
        if not failures:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("kept for a look: " + work)
    print("%d passed, %d failed" % (0 if failures else 1, 1 if failures else 0))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
