#!/usr/bin/python3
"""Plays the browser build in headless Chromium as a phone (844x390 CSS pixels at device pixel
ratio 3, touch screen), against the page served by a real duelhall-leaderboard:
the first visit comes over a slow link that is down at first (the loader says so, tries again,
and its bar follows the bytes), fresh storage -> main menu -> PLAY -> map -> level window ->
pre-battle -> a whole battle -> outcome window -> back to the menu; the rank upload must reach
the server and the save must survive a reload. Later checks tap PLAY with a touch (no mouse event
at all), turn the phone upright in Russian, type a name with the phone's keyboard up (the game
moves up above it, and taps still land), play every screen's texts in both languages, watch the
loading line in both, start offline, and play a first battle with the storage full (the save
notice shows, nothing is announced that was not stored) and the phone turned upright mid-battle
(the battle pauses).

usage: browser_road.py SERVER_BINARY WEB_ROOT [SHOT_DIR]
"""
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what, flush=True)
    if not ok:
        failures.append(what)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def start_server(binary, web_root, work):
    port = free_port()
    log = open(os.path.join(work, "server.log"), "w")
    # The page's rank updates carry the score the game computed, and the checks below look for it
    # on the board: a board that ranks those scores.
    proc = subprocess.Popen([binary, "--listen", f"127.0.0.1:{port}", "--data-dir", os.path.join(work, "lb"),
                             "--web-root", web_root, "--scores", "reported", "--replay-threads", "1"],
                            stdout=log, stderr=subprocess.STDOUT)
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return proc, port
        except OSError:
            time.sleep(0.05)
    proc.kill()
    raise SystemExit("the leaderboard server did not start; see " + log.name)


def open_browser(profile):
    opts = webdriver.ChromeOptions()
    opts.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    flags = ["--headless=new", "--disable-dev-shm-usage", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--mute-audio",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--no-first-run", "--user-data-dir=" + profile]
    # Chromium refuses to start as root inside its sandbox; a normal user keeps the sandbox.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")
    for a in flags:
        opts.add_argument(a)
    opts.add_experimental_option("mobileEmulation", {
        "deviceMetrics": {"width": 844, "height": 390, "pixelRatio": 3.0, "touch": True}})
    opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                              options=opts)
    driver.set_script_timeout(120)
    return driver


def wait_for(driver, script, timeout=10, *args):
    """The first truthy value of a page script, polled until `timeout` seconds have passed (then
    its last value)."""
    end = time.time() + timeout
    while True:
        value = driver.execute_script(script, *args)
        if value or time.time() > end:
            return value
        time.sleep(0.02)


def set_screen(driver, width, height):
    """The phone's screen as the page sees it, once the page has seen it."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 3, "mobile": True})
    wait_for(driver, "return innerWidth === arguments[0] && innerHeight === arguments[1] &&"
                     " matchMedia('(orientation: portrait)').matches === (arguments[1] > arguments[0]);",
             5, width, height)


def logged(driver, text, timeout=5):
    """Whether the page's console says `text` within `timeout` seconds (from now on)."""
    end = time.time() + timeout
    while time.time() < end:
        if any(text in e["message"] for e in driver.get_log("browser")):
            return True
        time.sleep(0.05)
    return False


# A slow mobile link (Chromium's throttling): 1.6 Mbit/s down, 150 ms round trip.
SLOW_LINK = {"latency": 150, "download_throughput": 200000, "upload_throughput": 96000}


def first_visit_over_a_slow_link(driver, base):
    """The first visit, over a slow link on which one file fails at first: the loader must say
    so and try again by itself, its bar following the bytes forward to the end before the game
    starts."""
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
        window.__bar = [];
        new MutationObserver(() => {
            const p = document.getElementById('progress'), s = document.getElementById('status');
            if (p) window.__bar.push([parseFloat(p.style.width) || 0, s ? s.textContent : '']);
        }).observe(document, {subtree: true, attributes: true, childList: true, characterData: true});"""})
    driver.set_network_conditions(offline=False, **SLOW_LINK)
    # The game's code cannot be had at first (as when the link drops for it).
    driver.execute_cdp_cmd("Network.enable", {})
    driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*.wasm"]})
    driver.get(base)
    said = wait_for(driver, "return document.getElementById('status').textContent.includes('could not')", 20)
    check(said, "a download that fails says so on the loading screen")
    driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
    wait_ready(driver)
    driver.delete_network_conditions()
    bar = driver.execute_script("return window.__bar")
    loading = [w for w, text in bar if text.startswith("Loading") and " of " in text]
    rising = all(b >= a for a, b in zip(loading[loading.index(0.0):], loading[loading.index(0.0) + 1:])) \
        if 0.0 in loading else False
    check(len(set(loading)) >= 5 and rising and bar and bar[-1][0] == 100,
          f"over the slow link the bar follows the bytes to the end, forward after the retry "
          f"({len(set(loading))} steps, forward {rising}, last {bar[-1] if bar else None})")


def wait_ready(driver):
    driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "const t = setInterval(() => { if (window.duelhall) { clearInterval(t);"
        " window.duelhall.ready.then(() => done(true)); } }, 20);")


def run(driver, script):
    """The answer lines of automation commands run in the page."""
    lines = driver.execute_async_script(
        "const done = arguments[arguments.length - 1];"
        "window.duelhall.run(arguments[0]).then(done, (e) => done(['error run ' + e]));", script)
    for line in lines:
        if line.startswith("error"):
            print("  " + line, flush=True)
    return lines


def wait_scene(driver, name, tries=100):
    """The driver's "scene" answer once NAME is open, or the last answer after TRIES looks."""
    scene = ""
    for _ in range(tries):
        scene = run(driver, "scene")[0]
        if scene == "scene " + name:
            break
        time.sleep(0.05)
    return scene


def errors(lines):
    return [l for l in lines if l.startswith("error")]


def shown(lines, name):
    for l in lines:
        if l.startswith("show "):
            obj = json.loads(l[5:])
            if obj.get("name") == name:
                return obj
    return {}


def pref(lines, key):
    for l in lines:
        parts = l.split(" ", 3)
        if parts[0] == "pref" and parts[1] == key:
            return parts[2], parts[3] if len(parts) > 3 else None
    return None


ROAD = """
wait-scene MainMenu 2
advance 0.5
expect-pref _myPlayer string char42_player
expect-pref _allBattlesCount absent
click PlayButton
wait-scene LevelMap 2
advance 0.6
click Level1
advance 0.4
expect-active LevelWindow true
expect-text LevelWindowLevelNameText Whispering Forest
click LevelWindowPlayButton
wait-scene PreGameScene 2
wait-scene GameScene 6
frames 2
expect-fill EnemyHB == 1
advance 3
expect-interactable AttackButton true
repeat 40
click AttackButton
frames 10
end
expect-fill EnemyHB < 1
advance 200
expect-pref _allBattlesCount int 1
show WinWindow
show LoseWindow
pref _id
"""


def main():
    if len(sys.argv) < 3:
        raise SystemExit(__doc__)
    binary, web_root = sys.argv[1], sys.argv[2]
    shots = sys.argv[3] if len(sys.argv) > 3 else None
    work = tempfile.mkdtemp(prefix="duelhall-web-test-")
    server, port = start_server(binary, web_root, work)
    driver = None
    try:
        driver = open_browser(os.path.join(work, "profile"))
        base = f"http://127.0.0.1:{port}/"
        first_visit_over_a_slow_link(driver, base)

        # The page is a crisp full-screen canvas on a 3x screen, with nothing to scroll.
        size = driver.execute_script(
            "const c = document.getElementById('canvas');"
            "return [c.width, c.height, innerWidth, innerHeight, devicePixelRatio,"
            " document.scrollingElement.scrollHeight];")
        check(size[0] == 2532 and size[1] == 1170, f"canvas has the device's pixels (got {size[:2]})")
        check(size[5] <= size[3], "the page does not scroll")
        check_status_line(driver, ["Loading…", "Starting…"])

        out = run(driver, ROAD)
        check(not errors(out), "the road from the menu through a battle runs without errors")
        win, lose = shown(out, "WinWindow").get("active"), shown(out, "LoseWindow").get("active")
        check(win != lose and (win or lose), f"one outcome window is shown (win {win}, lose {lose})")
        ident = pref(out, "_id")
        if shots:
            shot = run(driver, "shot outcome.png")
            save_shot(shot, os.path.join(shots, "web-outcome.png"))

        out = run(driver, f"""
click {'WinWindowMapButton' if win else 'LoseWindowMapButton'}
wait-scene LevelMap 2
advance 0.6
click BackButton
wait-scene MainMenu 2
advance 2
pref _lbScore
""")
        check(not errors(out), "back on the main menu from the outcome window")
        score = pref(out, "_lbScore")
        check(score is not None and score[0] == "int" and int(score[1]) > 0,
              f"the menu computed a score above 0 after the battle (got {score})")

        # The upload reached the server: the top list holds this score.
        top = ""
        for _ in range(50):
            top = urllib.request.urlopen(base + "inapp/toplist.php", timeout=5).read().decode()
            if score and any(l.split("=")[2:3] == [score[1]] for l in top.splitlines()):
                break
            time.sleep(0.1)
        check(score is not None and any(l.split("=")[2:3] == [score[1]] for l in top.splitlines()),
              f"the server's top list holds the uploaded score (top list {top!r})")

        # The save survives a reload of the page.
        driver.refresh()
        wait_ready(driver)
        out = run(driver, "wait-scene MainMenu 2\npref _allBattlesCount\npref _id\npref _lbScore")
        check(pref(out, "_allBattlesCount") == ("int", "1"), "the battle count survives a reload")
        check(ident is not None and pref(out, "_id") == ident, "the player's id survives a reload")

        # The menu's opening transition is over before the player taps.
        run(driver, "advance 1")
        if shots:
            save_shot(run(driver, "shot menu.png"), os.path.join(shots, "web-main-menu.png"))

        # A touch tap (no mouse) on PLAY's centre opens the map.
        driver.execute_script(
            "window.__mouse = 0;"
            "for (const t of ['mousedown', 'mouseup', 'click'])"
            "  document.addEventListener(t, () => { window.__mouse++; }, true);")
        tap(driver, 640, 650)
        scene = wait_scene(driver, "LevelMap")
        check(scene == "scene LevelMap", f"a touch tap on PLAY opens the map (scene: {scene})")
        check(driver.execute_script("return window.__mouse") == 0, "the tap came as touch, not as a mouse")

        # Upright, the page asks to be turned, in the language the player picked in the game.
        out = run(driver, "click BackButton\nwait-scene MainMenu 2\nadvance 1\nclick LanguageRuButton\n"
                          "wait-scene MainMenu 2\nadvance 1\npref _language")
        check(pref(out, "_language") == ("string", "ru"), "the menu's language button picks Russian")
        for width, height in ((390, 844), (844, 390)):
            set_screen(driver, width, height)
            # The notice is relabelled on the orientation's change event, after the resize.
            wait_for(driver, "return (getComputedStyle(document.getElementById('turn')).display !== 'none') ==="
                             " arguments[0] && document.documentElement.lang === 'ru'", 3, height > width)
            notice = driver.execute_script(
                "const t = document.getElementById('turn');"
                "return [getComputedStyle(t).display, t.innerText.trim(), document.documentElement.lang];")
            if height > width:
                check(notice[0] != "none" and notice[1].startswith("Поверни") and notice[2] == "ru",
                      f"upright, the page asks in Russian to be turned (got {notice})")
            else:
                check(notice[0] == "none", f"across, nothing covers the game (got {notice})")
        run(driver, "click LanguageEnButton\nwait-scene MainMenu 2\nadvance 1")

        # A tap on the name input brings up the phone's keyboard (a text element of the page has
        # the focus) and its words, a correction and Enter reach the game's input.
        out = run(driver, "click ProfileButton\nwait-scene ProfileScene 3\nadvance 1\nshow NameInputField\n"
                          "show ApplyNewName")
        x, y, w, h = shown(out, "NameInputField").get("rect", [0, 0, 0, 0])
        apply_rect = shown(out, "ApplyNewName").get("rect", [0, 0, 0, 0])
        tap(driver, x + w / 2, y + h / 2)
        check(driver.execute_script("return document.activeElement.tagName") == "INPUT",
              "a tap on the name input focuses a text element, so a phone shows its keyboard")
        # The keyboard takes the lower half of the screen: the input moves up above it.
        show_keyboard(driver, 195)
        if shots:
            driver.save_screenshot(os.path.join(shots, "web-keyboard-up.png"))
        seen = focused_input_on_screen(driver)
        check(seen is not None and seen[0] >= 0 and seen[1] <= 195 and seen[2] > 0,
              f"with the keyboard up, the name input shows above it (input top, bottom, shift: {seen})")
        driver.execute_cdp_cmd("Input.insertText", {"text": "Жук"})
        for kind in ("keyDown", "keyUp"):
            driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "key": "Backspace", "code": "Backspace",
                                                              "windowsVirtualKeyCode": 8})
        wait_for(driver, "return document.activeElement.value === 'Жу'", 3)
        typed = shown(run(driver, "frames 2\nshow NameInputField"), "NameInputField").get("text")
        check(typed == "Жу", f"the keyboard's words and a correction reach the input (got {typed!r})")
        for kind in ("keyDown", "keyUp"):
            driver.execute_cdp_cmd("Input.dispatchKeyEvent", {"type": kind, "key": "Enter", "code": "Enter",
                                                              "windowsVirtualKeyCode": 13})
        wait_for(driver, "return document.activeElement.tagName !== 'INPUT'", 3)
        check(driver.execute_script("return document.activeElement.tagName") != "INPUT",
              "Enter ends the typing and puts the keyboard away")
        hide_keyboard(driver)
        check(canvas_shift(driver) == 0, "the game moves back down once the typing ends")
        # Enter applied the name as the apply button does: once the server has answered, the menu.
        scene = wait_scene(driver, "MainMenu")
        check(scene == "scene MainMenu" and pref(run(driver, "pref _nickName"), "_nickName") == ("string", "Жу"),
              f"Enter on the phone's keyboard applies the typed name (scene {scene})")
        # Moved up, taps still land where things are drawn: the name input again, then the apply
        # button beside it.
        run(driver, "advance 1\nclick ProfileButton\nwait-scene ProfileScene 3\nadvance 1")
        tap(driver, x + w / 2, y + h / 2)
        show_keyboard(driver, 195)
        seen = focused_input_on_screen(driver)
        shift = canvas_shift(driver)
        check(seen is not None and seen[1] <= 195 and shift > 0,
              f"the keyboard comes up again for a second edit (input top, bottom, shift: {seen})")
        # The input holds the name again or starts empty: what is typed makes "Жук" either way, once
        # the page's text element holds what the game's input does.
        now = shown(run(driver, "show NameInputField"), "NameInputField").get("text") or ""
        wait_for(driver, "return document.activeElement.value === arguments[0]", 3, now)
        driver.execute_cdp_cmd("Input.insertText", {"text": "Жук"[len(now):] if "Жук".startswith(now) else "Жук"})
        wait_for(driver, "return document.activeElement.value === 'Жук'", 3)
        ax, ay, aw, ah = apply_rect
        # Held a while: the press ends the edit at once, and the game must not move under the finger
        # before it lifts.
        driver.execute_script(
            "window.__liftedAt = null; document.addEventListener('touchend', () => { window.__liftedAt ="
            " document.getElementById('canvas').getBoundingClientRect().top; }, {capture: true, once: true});")
        tap(driver, ax + aw / 2, ay + ah / 2, shift, hold=0.5)
        lifted = driver.execute_script("return window.__liftedAt")
        check(lifted == -shift, f"the game stays where it was pressed until the finger lifts (top {lifted})")
        # The new name goes to the server, and the menu opens once it has answered.
        scene = wait_scene(driver, "MainMenu")
        out = run(driver, "advance 1\npref _nickName")
        check(scene == "scene MainMenu" and pref(out, "_nickName") == ("string", "Жук"),
              f"a tap on the moved apply button applies the typed name ({scene}, {pref(out, '_nickName')})")
        hide_keyboard(driver)
        check(canvas_shift(driver) == 0 and driver.execute_script("return document.activeElement.tagName") != "INPUT",
              "a new screen puts the keyboard away and the game back in place")
        # A browser that shrinks the whole page for its keyboard draws the game smaller, all of it
        # in view, and moves nothing.
        run(driver, "click ProfileButton\nwait-scene ProfileScene 3\nadvance 1")
        tap(driver, x + w / 2, y + h / 2)
        set_screen(driver, 844, 195)
        seen = wait_for(driver, "const p = window.Module._dh_text_input_rect(); if (p) window.Module._free(p);"
                                "return p !== 0 && document.getElementById('canvas').height === 585;", 3) and \
            focused_input_on_screen(driver)
        check(seen is not None and seen[0] >= 0 and seen[1] <= 195 and seen[2] == 0,
              f"on a page shrunk for the keyboard the input shows, unmoved (input top, bottom, shift: {seen})")
        set_screen(driver, 844, 390)
        run(driver, "click BackButton\nwait-scene MainMenu 3\nadvance 1")

        # Every control is a fingertip (44 CSS px) tall here; on a smaller phone (568x320, the
        # canvas at 0.44) the top bar's Settings button is 37 CSS px, and a fingertip just below it
        # presses it.
        set_screen(driver, 568, 320)
        wait_for(driver, "return document.getElementById('canvas').width === 1704", 3)
        x, y, w, h = shown(run(driver, "show SettingsButton"), "SettingsButton").get("rect", [0, 0, 0, 0])
        tap(driver, x + w / 2, y + h + 6)
        out = run(driver, "advance 0.8\nshow SettingsWindowObject")
        check(shown(out, "SettingsWindowObject").get("active") is True,
              "a touch just beside a small button presses it")
        run(driver, "click SettingsCloseButton\nadvance 0.8")
        set_screen(driver, 844, 390)
        wait_for(driver, "return document.getElementById('canvas').width === 2532", 3)

        # Every screen in both languages, as the desktop check plays them: the browser's fonts
        # measure a little differently, and no text may overflow or be cut here either.
        fit = every_screen_script()
        out = run(driver, fit["script"])
        bad = [l for l in out if re.search(fit["fails_on"], l) and not re.search(fit["allows"], l)]
        check(not errors(out) and not bad and sum(l.startswith("overflows ") for l in out) >= 30,
              f"every screen's texts fit in the browser, uncut, in both languages (got {bad[:6]})")
        run(driver, "wait-scene MainMenu 3\nclick LanguageEnButton\nwait-scene MainMenu 2\nadvance 1")

        # A hidden tab pauses the game as a lost window focus does, and showing it resumes.
        driver.get_log("browser")
        said = []
        for state, line in (("hidden", "Game paused"), ("visible", "Game resumed")):
            driver.execute_script(
                "Object.defineProperty(document, 'visibilityState', {value: arguments[0], configurable: true});"
                "Object.defineProperty(document, 'hidden', {value: arguments[0] === 'hidden', configurable: true});"
                "document.dispatchEvent(new Event('visibilitychange'));", state)
            said.append(logged(driver, line))
        check(all(said), f"hiding the tab pauses the game and showing it resumes (paused, resumed: {said})")

        # Installed by the first visit, the game starts with the server gone; the leaderboard
        # screen then shows its placeholders.
        driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "navigator.serviceWorker.ready.then(() => done(true));")
        battles = pref(run(driver, "pref _allBattlesCount"), "_allBattlesCount")
        server.terminate()
        server.wait(timeout=10)
        # ... in Russian, whose loading line moves forward as the English one does.
        run(driver, "click LanguageRuButton\nwait-scene MainMenu 2\nadvance 0.5")
        driver.refresh()
        wait_ready(driver)
        check_status_line(driver, ["Загрузка…", "Запуск…"])
        # Started from the cache at once, the canvas still has the phone's size and pixels.
        size = driver.execute_script("const c = document.getElementById('canvas'); return [c.width, c.height];")
        check(size == [2532, 1170], f"started offline, the canvas has the device's pixels (got {size})")
        out = run(driver, "wait-scene MainMenu 2\nadvance 1\npref _allBattlesCount\nclick LeaderboardButton\n"
                          "wait-scene LeaderboardScene 5\nadvance 2\nshow LBSlot1/ProfileNameText")
        check(battles is not None and pref(out, "_allBattlesCount") == battles,
              f"the game starts offline, with its save (battles {battles})")
        check(shown(out, "ProfileNameText").get("text") == "-",
              f"offline, the leaderboard shows placeholders (got {shown(out, 'ProfileNameText')})")

        full_storage_first_battle(driver)
    finally:
        if driver:
            for entry in driver.get_log("browser"):
                if entry.get("level") == "SEVERE" and "inapp" not in entry.get("message", ""):
                    print("  console: " + entry["message"][:300], flush=True)
            driver.quit()
        server.terminate()
        server.wait(timeout=10)
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("browser scenario passed", flush=True)
    return 0


def translations(key):
    """The texts of a translation key in every language file."""
    found = []
    content = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
    for name in sorted(os.listdir(content)):
        if name.startswith("lan_"):
            lines = open(os.path.join(content, name), encoding="utf-8").read().split("\n")
            found += [lines[i + 1] for i in range(len(lines) - 1) if lines[i] == key]
    return found


def full_storage_first_battle(driver):
    """A new player whose browser storage is full: the menu says the save cannot be written, a
    battle turned upright pauses (and waits in its pause window once turned back), and its
    outcome window announces no level the store refused; nothing reaches the storage."""
    driver.execute_script(
        "localStorage.clear(); let chunk = 'x'.repeat(1 << 20), i = 0;"
        "while (chunk.length) { try { localStorage.setItem('filler' + i++, chunk); }"
        " catch (e) { chunk = chunk.substring(0, chunk.length >> 1); } }")
    driver.refresh()
    wait_ready(driver)
    out = run(driver, "wait-scene MainMenu 2\nadvance 1\nshow SaveNoticeBanner\nshow SaveNoticeText")
    notice = shown(out, "SaveNoticeText").get("text")
    check(shown(out, "SaveNoticeBanner").get("active") is True and notice in translations("1_main_save_read_only_notice"),
          f"with the storage full, the menu says the save cannot be written (got {notice!r})")
    # Up to the battle by script, past its countdown; then it runs in real time, the opponent
    # fighting.
    run(driver, "click PlayButton\nwait-scene LevelMap 2\nadvance 0.6\nclick Level1\nadvance 0.4\n"
                "click LevelWindowPlayButton\nwait-scene PreGameScene 2\nwait-scene GameScene 6\nadvance 3")

    def health():
        out = run(driver, "show PlayerHB\nshow EnemyHB")
        return shown(out, "PlayerHB").get("fill"), shown(out, "EnemyHB").get("fill")

    before = health()
    time.sleep(2.5)  # real time passing, as a player would wait
    running = health()
    driver.get_log("browser")
    set_screen(driver, 390, 844)
    paused = logged(driver, "Game paused")
    upright = health()
    time.sleep(2.5)
    still = health()
    set_screen(driver, 844, 390)
    resumed = logged(driver, "Game resumed")
    # Back across, the battle waits in its pause window as after a hidden tab, until Resume.
    window = shown(run(driver, "show PauseWindow"), "PauseWindow").get("active")
    check(running != before and paused and still == upright and resumed and window is True,
          f"turned upright mid-battle, the battle pauses, and turned back it waits in its pause window (health "
          f"{before} -> {running} running, {upright} -> {still} upright; paused {paused}, resumed {resumed}, "
          f"pause window {window})")
    out = run(driver, "click PauseCloseButton\nadvance 0.5\nrepeat 40\nclick AttackButton\nframes 10\nend\nadvance 200\nshow WinWindow\nshow LoseWindow\n"
                      "show WinWindowMyCharacterBlock/LevelUpBadge\nshow LoseWindowMyCharacterBlock/LevelUpBadge\n"
                      "pref _allBattlesCount")
    ended = shown(out, "WinWindow").get("active") or shown(out, "LoseWindow").get("active")
    badges = [json.loads(l[5:]).get("active") for l in out if l.startswith("show ") and "LevelUpBadge" in l]
    stored = driver.execute_script("return Object.keys(localStorage).filter((k) => k.startsWith('duelhall.'))")
    check(ended and not any(badges) and pref(out, "_allBattlesCount") == ("int", "1") and stored == [],
          f"the first battle ends with no level announced and nothing stored (windows shown {ended}, "
          f"level-up badges {badges}, battles {pref(out, '_allBattlesCount')}, stored {stored})")
    driver.execute_script("localStorage.clear()")


def every_screen_script():
    """The desktop's every-screen scenario for the page. Its leaderboard rows come from a stand-in
    server there; here the page's own server answers, so the checks of those rows are left out
    and the long wait for their answers (game time far ahead of real time) is shortened."""
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scenarios", "texts_fit_every_screen.txt")
    lines = open(path, encoding="utf-8").read().split("\n")
    header = {m.group(1): m.group(2) for m in (re.match(r"# (fails-on|allows): (.*)", l) for l in lines) if m}
    kept = []
    for line in lines:
        if re.match(r"expect-(text|match) (LBSlot|YourProfileLBSlot)", line):
            continue
        kept.append("advance 5" if line == "advance 600" else line)
    return {"script": "\n".join(kept), "fails_on": header["fails-on"], "allows": header.get("allows", "$^")}


def check_status_line(driver, texts):
    """The loading status line showed `texts` in order and was then hidden, never going back."""
    said = driver.execute_script(
        "return [window.duelhall.statusShown, getComputedStyle(document.getElementById('loading')).display];")
    check(said == [texts + [""], "none"], f"the loading line moves only forward, then hides (got {said})")


def show_keyboard(driver, visible_height):
    """A phone's keyboard as its browser reports it: the visual viewport shrinks, the page does not
    (Chromium cannot emulate that split; the real viewport object fires its real event)."""
    driver.execute_script(
        "Object.defineProperty(visualViewport, 'height', {value: arguments[0], configurable: true});"
        "visualViewport.dispatchEvent(new Event('resize'));", visible_height)
    # The page moves the game once the game has focused its input (on its next frame).
    wait_for(driver, "const p = window.Module._dh_text_input_rect(); if (!p) return false;"
                     "const r = window.Module.UTF8ToString(p).split(' ').map(Number); window.Module._free(p);"
                     "const top = document.getElementById('canvas').getBoundingClientRect().top;"
                     "return top + r[1] + r[3] <= arguments[0];", 3, visible_height)


def hide_keyboard(driver):
    driver.execute_script("delete visualViewport.height; visualViewport.dispatchEvent(new Event('resize'));")
    # Once the game has let go of its input too (the page looks every tenth of a second).
    wait_for(driver, "return document.getElementById('canvas').getBoundingClientRect().top === 0 &&"
                     " document.activeElement.tagName !== 'INPUT'", 2)


def canvas_shift(driver):
    """How far the canvas is moved up, in CSS pixels."""
    return -driver.execute_script("return document.getElementById('canvas').getBoundingClientRect().top")


def focused_input_on_screen(driver):
    """[top, bottom, shift] of the game's focused input on the screen in CSS pixels, or None."""
    return driver.execute_script(
        "const p = window.Module._dh_text_input_rect();"
        "if (!p) return null;"
        "const r = window.Module.UTF8ToString(p).split(' ').map(Number); window.Module._free(p);"
        "const top = document.getElementById('canvas').getBoundingClientRect().top;"
        "return [Math.round(top + r[1]), Math.round(top + r[1] + r[3]), Math.round(-top)];")


def tap(driver, x, y, shift=0, hold=0.1):
    """A touch tap (no mouse) at a point of the reference canvas, moved up by `shift` CSS pixels,
    the finger down for `hold` seconds."""
    x, y = driver.execute_script(
        "const w = innerWidth, h = innerHeight, s = Math.min(w / 1280, h / 720);"
        "return [(w - 1280 * s) / 2 + arguments[0] * s, (h - 720 * s) / 2 + arguments[1] * s - arguments[2]];",
        x, y, shift)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent",
                           {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
    time.sleep(hold)
    driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def save_shot(lines, path):
    import base64
    for l in lines:
        if l.startswith("shot data:image/png;base64,"):
            with open(path, "wb") as f:
                f.write(base64.b64decode(l.split(",", 1)[1]))
            return
    check(False, "a shot came back as a data URL")


if __name__ == "__main__":
    sys.exit(main())
