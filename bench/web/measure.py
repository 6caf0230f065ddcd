#!/usr/bin/python3
"""Figures of the browser build, measured in headless Chromium over loopback against a real
duelhall-leaderboard serving build/web/ (run scripts/build-web.sh first):

- transfer size of a first visit (every response's encoded body, i.e. compressed as sent);
- time from navigation to the first drawn main menu (fresh profile each time, median of 5);
- frame time (game logic + drawing in wasm, per display frame) of a busy battle: both fighters
  fighting, the player's buttons pressed all the time, a rematch whenever a battle ends; median
  and 99th percentile over 60 s, after the battle's first 2 s (its pictures' first drawing,
  reported apart);
- the wasm memory after those 60 s of play.

The phone is emulated: 844x390 CSS pixels at device pixel ratio 3, a touch screen.
usage: measure.py SERVER_BINARY WEB_ROOT [SECONDS]
"""
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tests", "web"))
import browser_road as road  # noqa: E402


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))] if s else float("nan")


def main():
    binary, web_root = sys.argv[1], sys.argv[2]
    seconds = float(sys.argv[3]) if len(sys.argv) > 3 else 60
    work = tempfile.mkdtemp(prefix="duelhall-web-bench-")
    server, port = road.start_server(binary, web_root, work)
    base = f"http://127.0.0.1:{port}/"
    try:
        starts = []
        transfer = None
        for i in range(5):
            driver = road.open_browser(os.path.join(work, f"profile{i}"))
            try:
                driver.get(base)
                road.wait_ready(driver)
                starts.append(driver.execute_script("return window.duelhall.firstFrameMs"))
                if transfer is None:
                    time.sleep(1)  # the service worker's own fetches are not counted
                    transfer = driver.execute_script(
                        "const nav = performance.getEntriesByType('navigation')[0];"
                        "let n = nav ? nav.encodedBodySize : 0;"
                        "for (const r of performance.getEntriesByType('resource'))"
                        "  if (!r.name.includes('/inapp/')) n += r.encodedBodySize;"
                        "return n;")
            finally:
                driver.quit()
        print(f"transfer size, first visit:      {transfer / 1e6:.2f} MB (target < 12 MB)")
        print(f"navigation to first main menu:   median {statistics.median(starts):.0f} ms, "
              f"all {', '.join(f'{s:.0f}' for s in starts)} (target < 2000 ms)")

        driver = road.open_browser(os.path.join(work, "play"))
        try:
            driver.get(base)
            road.wait_ready(driver)
            road.run(driver, "wait-scene MainMenu 2\nclick PlayButton\nwait-scene LevelMap 2\nadvance 0.6\n"
                             "click Level1\nadvance 0.4\nclick LevelWindowPlayButton\nwait-scene GameScene 8")
            # The first frames of the battle draw its pictures for the first time (the scene's
            # opening); they are reported apart from the battle itself.
            time.sleep(2)
            opening = driver.execute_script("return window.duelhall.takeFrameTimes()")
            frames = []
            end = time.time() + seconds
            press = ("click AttackButton\nclick HealButton\nclick SkillButton1\nclick SkillButton2\n"
                     "click SkillButton3\nclick WinWindowRematchButton\nclick LoseWindowRematchButton")
            while time.time() < end:
                driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "window.duelhall.run(arguments[0]).then(done, done);", press)
                time.sleep(0.1)
                frames += driver.execute_script("return window.duelhall.takeFrameTimes()")
            memory = driver.execute_script("return window.duelhall.memoryBytes()")
            scene = road.run(driver, "scene")
        finally:
            driver.quit()
        print(f"battle opening (first 2 s):      {len(opening)} frames, slowest {max(opening):.1f} ms")
        print(f"display frames delivered:        {len(frames) / seconds:.1f} per second")
        print(f"busy battle frame time:          median {statistics.median(frames):.2f} ms, "
              f"p99 {percentile(frames, 99):.2f} ms over {len(frames)} frames (target < 4 / 8 ms)")
        print(f"wasm memory after {seconds:.0f} s of play:  {memory / 2**20:.0f} MiB (target < 128 MB); "
              f"last {scene[0] if scene else '?'}")
    finally:
        server.terminate()
        server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
