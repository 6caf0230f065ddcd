#!/usr/bin/python3
"""A phone player's first minute, measured in headless Chromium for one or more builds of the
browser version side by side (run scripts/build-web.sh first; an older build is any earlier
build/web folder, e.g. one built from an older commit in a folder of its own).

The phone: 844x390 CSS pixels at device pixel ratio 3, a touch screen, its CPU slowed 4x and its
links slowed by Chromium's own throttling. Every figure comes from the same run:

- first visit over 1.6 Mbit/s + 150 ms, served by duelhall-leaderboard and by a plain static
  server (this script's own, which sends the .br/.gz copies and has no deadlines): time from
  navigation to the first drawn menu, or "never starts";
- first visit over 9 Mbit/s + 60 ms: time to the menu, and the bytes of the visit on the wire
  (counted by a proxy in front of the server, so the service worker's own downloads count too,
  until the link has been idle for 3 s);
- second visit (the same profile, no link throttling): time to the menu, the longest main-thread
  task (PerformanceObserver "longtask", registered before the page runs);
- a busy battle for SECONDS at 3x (and 1x) pixel ratio: the game's own frame time (game logic
  and drawing in wasm, per display frame) median, p99, worst, and the share of
  requestAnimationFrame intervals over 33 ms; beside it, the same share for a page with no game
  that only draws 0, 4 or 8 full-screen textured quads a frame through WebGL (what the browser's
  own rasteriser allows on this machine);
- a new build: after a first visit, the server is given the same build with one changed file;
  which launch runs it, and the bytes it costs;
- Lighthouse 11 mobile (npm, installed into build/bench-web/ on first use): Performance and
  Accessibility;
- the screens (menu, collection, battle, outcome window) in both languages against the desktop
  game's (duelhall --headless, same script and seed): the page's shot is cut to the game's
  16:9 area and scaled to 1280x720, then ImageMagick's mean absolute difference, peak
  difference and share of pixels more than 10 % off. The shots are kept in OUT_DIR.

usage: measure.py SERVER_BINARY DESKTOP_BINARY OUT_DIR NAME=WEB_ROOT [NAME=WEB_ROOT ...]
       [--seconds N] [--skip lighthouse,screens,update,quads] [--speed-only NAME,...]
"""
import argparse
import base64
import hashlib
import http.server
import json
import os
import re
import shutil
import socket
import socketserver
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "web"))
import browser_road as road  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
LINK_3G = {"latency": 150, "download_throughput": 1_600_000 // 8, "upload_throughput": 750_000 // 8}
LINK_4G = {"latency": 60, "download_throughput": 9_000_000 // 8, "upload_throughput": 3_000_000 // 8}
NEVER = 150.0  # seconds after which a visit counts as never starting


def percentile(values, p):
    s = sorted(values)
    return s[min(len(s) - 1, int(round(p / 100 * (len(s) - 1))))] if s else float("nan")


# ---- servers ------------------------------------------------------------------------------------

class StaticHandler(http.server.SimpleHTTPRequestHandler):
    """A plain static server: a file's .br or .gz copy when the browser takes it, no deadlines."""
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.translate_path(self.path.split("?")[0])
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404)
            return
        accepts = self.headers.get("Accept-Encoding", "")
        encoding, send = None, path
        for enc, ext in (("br", ".br"), ("gzip", ".gz")):
            if enc in accepts and os.path.isfile(path + ext):
                encoding, send = enc, path + ext
                break
        body = open(send, "rb").read()
        self.send_response(200)
        types = {".html": "text/html; charset=utf-8", ".js": "text/javascript", ".css": "text/css",
                 ".wasm": "application/wasm", ".png": "image/png", ".webmanifest": "application/manifest+json"}
        self.send_header("Content-Type", types.get(os.path.splitext(path)[1], "application/octet-stream"))
        self.send_header("Cache-Control", "no-cache")
        if encoding:
            self.send_header("Content-Encoding", encoding)
            self.send_header("Vary", "Accept-Encoding")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class ThreadedServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def start_static(web_root):
    handler = lambda *a, **k: StaticHandler(*a, directory=web_root, **k)  # noqa: E731
    server = ThreadedServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, server.server_address[1]


def start_leaderboard(binary, web_root, work, port=None):
    port = port or road.free_port()
    log = open(os.path.join(work, "server.log"), "a")
    proc = subprocess.Popen([binary, "--listen", f"127.0.0.1:{port}", "--data-dir", os.path.join(work, "lb"),
                             "--web-root", web_root], stdout=log, stderr=subprocess.STDOUT)
    for _ in range(200):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return proc, port
        except OSError:
            time.sleep(0.05)
    raise SystemExit("the leaderboard server did not start")


class CountingProxy:
    """Forwards 127.0.0.1:port to a server and counts the bytes it sends back (the wire)."""

    def __init__(self, target_port):
        self.target = target_port
        self.bytes = 0
        self.last = time.time()
        self.lock = threading.Lock()
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.port = self.sock.getsockname()[1]
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while True:
            try:
                client, _ = self.sock.accept()
            except OSError:
                return
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target))
            except OSError:
                client.close()
                continue
            threading.Thread(target=self.pipe, args=(client, upstream, False), daemon=True).start()
            threading.Thread(target=self.pipe, args=(upstream, client, True), daemon=True).start()

    def pipe(self, src, dst, counted):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                if counted:
                    with self.lock:
                        self.bytes += len(data)
                        self.last = time.time()
                dst.sendall(data)
        except OSError:
            pass
        finally:
            for s in (src, dst):
                try:
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def take(self):
        with self.lock:
            n, self.bytes = self.bytes, 0
        return n

    def wait_idle(self, seconds=3.0, limit=120.0):
        end = time.time() + limit
        while time.time() < end and time.time() - self.last < seconds:
            time.sleep(0.2)


# ---- the phone ----------------------------------------------------------------------------------

WATCH = """
window.__long = [];
new PerformanceObserver((l) => { for (const e of l.getEntries()) window.__long.push(e.duration); })
    .observe({type: 'longtask'});
window.__raf = [];
(function tick(last) { requestAnimationFrame((t) => { if (last) window.__raf.push(t - last); tick(t); }); })(0);
"""


def phone(profile, ratio=3.0, cpu=4):
    driver = road.open_browser(profile)
    driver.set_script_timeout(NEVER + 30)
    if ratio != 3.0:
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": 844, "height": 390, "deviceScaleFactor": ratio, "mobile": True})
    driver.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": cpu})
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WATCH})
    return driver


def visit(driver, url, link=None):
    """Seconds from navigation to the first drawn menu, or None when it never starts."""
    if link:
        driver.set_network_conditions(offline=False, **link)
    else:
        try:
            driver.delete_network_conditions()
        except Exception:
            pass
    driver.get(url)
    ok = driver.execute_async_script(
        "const done = arguments[arguments.length - 1], limit = Date.now() + arguments[0] * 1000;"
        "const t = setInterval(() => { if (window.duelhall && window.duelhall.firstFrameMs) {"
        " clearInterval(t); done(true); } else if (Date.now() > limit) { clearInterval(t); done(false); } }, 50);",
        NEVER)
    return driver.execute_script("return window.duelhall.firstFrameMs") / 1000 if ok else None


def service_worker_settled(driver):
    """Once the page's worker is registered, has looked for a new build (a page that says when),
    and has no worker installing or waiting."""
    try:
        driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "if (!navigator.serviceWorker) { done(0); return; }"
            "setTimeout(() => done(0), 120000);"
            "const checked = async () => { for (let i = 0; i < 600 && window.duelhall && !window.duelhall.worker"
            "  && 'worker' in window.duelhall; ++i) await new Promise((r) => setTimeout(r, 100));"
            "  if (window.duelhall && window.duelhall.worker) await window.duelhall.worker; };"
            "checked().then(() => navigator.serviceWorker.ready).then(async (r) => {"
            "  while (r.installing || r.waiting) await new Promise((w) => setTimeout(w, 100));"
            "  done(1); });")
    except Exception:
        pass


def first_visit(url, proxy, profile, link, count=False):
    """Seconds to the menu and, when counted, the bytes of the whole visit: until the service
    worker is installed and the link has been idle for 3 s."""
    driver = phone(profile)
    try:
        proxy.take()
        seconds = visit(driver, url, link)
        if count and seconds is not None:
            service_worker_settled(driver)
            proxy.wait_idle()
        return seconds, proxy.take()
    finally:
        driver.quit()


def battle(url, profile, ratio, seconds):
    driver = phone(profile, ratio=ratio)
    try:
        if visit(driver, url) is None:
            return None
        road.run(driver, "wait-scene MainMenu 2\nclick PlayButton\nwait-scene LevelMap 2\nadvance 0.6\n"
                         "click Level1\nadvance 0.4\nclick LevelWindowPlayButton\nwait-scene GameScene 8")
        time.sleep(2)  # the battle's opening: its pictures drawn for the first time
        driver.execute_script("window.duelhall.takeFrameTimes(); window.__raf = [];")
        frames = []
        press = ("click AttackButton\nclick HealButton\nclick SkillButton1\nclick SkillButton2\n"
                 "click SkillButton3\nclick WinWindowRematchButton\nclick LoseWindowRematchButton")
        end = time.time() + seconds
        while time.time() < end:
            driver.execute_async_script(
                "const done = arguments[arguments.length - 1];"
                "window.duelhall.run(arguments[0]).then(done, done);", press)
            time.sleep(0.1)
            frames += driver.execute_script("return window.duelhall.takeFrameTimes()")
        raf = driver.execute_script("return window.__raf")
        return {"median": statistics.median(frames), "p99": percentile(frames, 99), "worst": max(frames),
                "slow_raf": 100 * sum(1 for r in raf if r > 33) / max(1, len(raf)), "frames": len(frames)}
    finally:
        driver.quit()


# The same phone drawing no game: a page of one WebGL canvas at the game's size that draws K
# full-screen textured, blended quads a frame (about the layers of a battle) and nothing else.
# Its requestAnimationFrame intervals tell what the browser's own rasteriser allows on this
# machine (headless Chromium draws WebGL on the CPU), beside the game's.
QUADS_PAGE = """<!doctype html><html><head><meta name=viewport content='width=device-width'><style>
html,body{margin:0;overflow:hidden;background:#000}canvas{position:fixed;left:0;top:0;width:100vw;height:100vh}
</style></head><body><canvas id=c></canvas><script>
const c = document.getElementById('c'), k = Number(location.hash.slice(1)) || 0;
c.width = innerWidth * devicePixelRatio; c.height = innerHeight * devicePixelRatio;
const gl = c.getContext('webgl', {alpha: false, antialias: false});
const shader = (type, text) => { const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s; };
const program = gl.createProgram();
gl.attachShader(program, shader(gl.VERTEX_SHADER, 'attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0, 1); }'));
gl.attachShader(program, shader(gl.FRAGMENT_SHADER, 'precision mediump float; varying vec2 t; uniform sampler2D s; uniform float a;'
    + ' void main() { vec4 c = texture2D(s, t); gl_FragColor = vec4(c.rgb, c.a * a); }'));
gl.linkProgram(program); gl.useProgram(program);
gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
gl.enableVertexAttribArray(0); gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
const pixels = new Uint8Array(1024 * 1024 * 4); for (let i = 0; i < pixels.length; ++i) pixels[i] = (i * 37) & 255;
gl.bindTexture(gl.TEXTURE_2D, gl.createTexture());
gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1024, 1024, 0, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.LINEAR);
gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE); gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
gl.enable(gl.BLEND); gl.blendFunc(gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA); gl.viewport(0, 0, c.width, c.height);
const alpha = gl.getUniformLocation(program, 'a');
let n = 0;
(function frame() {
    ++n; gl.clearColor((n % 60) / 60, 0.2, 0.3, 1); gl.clear(gl.COLOR_BUFFER_BIT);
    for (let i = 0; i < k; ++i) { gl.uniform1f(alpha, 0.5 + 0.1 * Math.sin(n + i)); gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4); }
    requestAnimationFrame(frame);
})();
</script></body></html>"""


def quads_baseline(work, seconds, layers=(0, 4, 8)):
    """Share of rAF intervals over 33 ms for the WebGL page of `layers` quads a frame, 3x, CPU 4x."""
    page = os.path.join(work, "quads.html")
    with open(page, "w") as f:
        f.write(QUADS_PAGE)
    result = {}
    for k in layers:
        driver = phone(os.path.join(work, f"pquads{k}"))
        try:
            driver.get(f"file://{page}#{k}")
            time.sleep(2)
            driver.execute_script("window.__raf = [];")
            time.sleep(seconds)
            raf = driver.execute_script("return window.__raf")
            result[k] = 100 * sum(1 for r in raf if r > 33) / max(1, len(raf))
        finally:
            driver.quit()
    return result


# ---- a new build --------------------------------------------------------------------------------

def next_build(web_root, out):
    """The same build with one changed file (its style sheet), named and listed as the build
    script would: what a player's browser meets when a new build is deployed."""
    shutil.copytree(web_root, out)
    css = [f for f in os.listdir(out) if f.endswith(".css")][0]
    body = open(os.path.join(out, css), encoding="utf-8").read() + "\n:root { --build: next; }\n"
    stem = css.split(".")[0]
    hashed = len(css.split(".")) == 3
    new_css = f"{stem}.{hashlib.sha256(body.encode()).hexdigest()[:12]}.css" if hashed else css
    for f in os.listdir(out):
        if f.startswith(css):
            os.remove(os.path.join(out, f))
    open(os.path.join(out, new_css), "w", encoding="utf-8").write(body)
    for page in ("index.html", "sw.js"):
        text = open(os.path.join(out, page), encoding="utf-8").read().replace(css, new_css)
        if page == "index.html":
            index_hash = hashlib.sha256(text.encode()).hexdigest()[:12]
        open(os.path.join(out, page), "w", encoding="utf-8").write(text)
    sw = open(os.path.join(out, "sw.js"), encoding="utf-8").read()
    # The page's hash in the worker's list (this build), or the cache's version (a build that
    # keeps one cache per version).
    sw = re.sub(r'\["index.html", "[0-9a-f]+"\]', f'["index.html", "{index_hash}"]', sw)
    sw = re.sub(r'const CACHE = "duelhall-([0-9a-f]+)"', 'const CACHE = "duelhall-next"', sw)
    open(os.path.join(out, "sw.js"), "w", encoding="utf-8").write(sw)
    # Compressed copies as the build made them (Brotli only for a build that had any).
    brotli = any(f.endswith(".br") for f in os.listdir(web_root))
    for f in (new_css, "index.html", "sw.js"):
        path = os.path.join(out, f)
        subprocess.run(["gzip", "-9", "-k", "-n", "-f", path], check=True)
        if brotli:
            subprocess.run(["brotli", "-q", "11", "-k", "-f", path], check=True)
    return out


def new_build_reaches(binary, web_root, work, profile):
    """[seconds to the menu, bytes, runs the new build] for the launch after the deploy and the
    one after that."""
    nxt = next_build(web_root, os.path.join(work, "next"))
    server, port = start_leaderboard(binary, web_root, work)
    proxy = CountingProxy(port)
    url = f"http://127.0.0.1:{proxy.port}/"
    launches = []
    try:
        driver = phone(profile)
        try:
            visit(driver, url, LINK_4G)
            service_worker_settled(driver)
            proxy.wait_idle()
        finally:
            driver.quit()
        server.terminate()
        server.wait(timeout=10)
        server, _ = start_leaderboard(binary, nxt, work, port)
        for _ in range(2):
            proxy.take()
            driver = phone(profile)
            try:
                seconds = visit(driver, url, LINK_4G)
                fresh = driver.execute_script(
                    "return getComputedStyle(document.documentElement).getPropertyValue('--build').trim()") == "next"
                service_worker_settled(driver)
                proxy.wait_idle()
            finally:
                driver.quit()
            launches.append((seconds, proxy.take(), fresh))
    finally:
        server.terminate()
        server.wait(timeout=10)
    return launches


# ---- Lighthouse ---------------------------------------------------------------------------------

def lighthouse(url, work):
    tools = os.path.join(ROOT, "build", "bench-web")
    cli = os.path.join(tools, "node_modules", ".bin", "lighthouse")
    if not os.path.exists(cli):
        os.makedirs(tools, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", tools, "lighthouse@11"],
                       check=True, stdout=subprocess.DEVNULL)
    report = os.path.join(work, "lighthouse.json")
    flags = "--headless=new --no-sandbox --disable-dev-shm-usage --use-angle=swiftshader --enable-unsafe-swiftshader"
    env = dict(os.environ, CHROME_PATH=shutil.which("chromium") or "/usr/bin/chromium")
    subprocess.run([cli, url, "--quiet", "--output=json", "--output-path=" + report, "--chrome-flags=" + flags,
                    "--only-categories=performance,accessibility", "--max-wait-for-load=120000"],
                   env=env, check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if not os.path.exists(report):
        return None
    r = json.load(open(report))
    audits = r.get("audits", {})
    return {"performance": round(100 * (r["categories"]["performance"]["score"] or 0)),
            "accessibility": round(100 * (r["categories"]["accessibility"]["score"] or 0)),
            "tti": audits.get("interactive", {}).get("numericValue", 0) / 1000,
            "tbt": audits.get("total-blocking-time", {}).get("numericValue", 0),
            "failed": [k for k, a in audits.items() if a.get("score") is not None and a["score"] < 0.9
                       and a.get("scoreDisplayMode") == "binary"]}


# ---- screens ------------------------------------------------------------------------------------

def screens_script(language):
    """The same road for both: the menu, the collection, a battle's opening, its outcome."""
    pick = "click LanguageRuButton\nwait-scene MainMenu 2\n" if language == "ru" else ""
    return (f"wait-scene MainMenu 2\n{pick}advance 1.5\nshot menu.png\n"
            "click CharactersButton\nwait-scene CharactersScene 3\nadvance 1.5\nshot collection.png\n"
            "click BackButton\nwait-scene MainMenu 3\nadvance 1\n"
            "click PlayButton\nwait-scene LevelMap 10\nadvance 1.5\nclick Level1\nadvance 1\n"
            "click LevelWindowPlayButton\nwait-scene GameScene 15\nadvance 3\nshot battle.png\n"
            "repeat 60\nclick AttackButton\nadvance 0.85\nend\nadvance 3\nshot outcome.png\n")


def desktop_shots(desktop, language, out):
    data = tempfile.mkdtemp(prefix="duelhall-bench-desktop-")
    try:
        script = screens_script(language).replace("shot ", "shot " + out + "/native-" + language + "-")
        subprocess.run([desktop, "--headless", "--seed", "3", "--data-dir", data, "--system-language", "en",
                        "--script", "-"], input=script.encode(), stdout=subprocess.DEVNULL, check=False,
                       timeout=600)
    finally:
        shutil.rmtree(data, ignore_errors=True)


def compare(web_png, native_png, out_png):
    """[mean %, peak %, share of pixels >10 % off] of the page's game area against the desktop's."""
    subprocess.run(["convert", web_png, "-gravity", "center", "-crop", "2080x1170+0+0", "+repage",
                    "-resize", "1280x720!", out_png], check=True)
    figures = []
    for metric, fuzz in (("MAE", None), ("PAE", None), ("AE", "10%")):
        cmd = ["compare", "-metric", metric] + (["-fuzz", fuzz] if fuzz else []) + [out_png, native_png, "null:"]
        said = subprocess.run(cmd, capture_output=True, text=True).stderr.strip()
        if metric == "AE":
            figures.append(100 * float(said.split()[0]) / (1280 * 720))
        else:
            figures.append(100 * float(said.split("(")[1].rstrip(")")))
    return figures


def screens(url, desktop, name, out, work):
    result = {}
    for language in ("en", "ru"):
        if not os.path.exists(os.path.join(out, f"native-{language}-menu.png")):
            desktop_shots(desktop, language, out)
        driver = road.open_browser(os.path.join(work, f"shots-{language}"))
        try:
            driver.get(url + "?seed=3")
            road.wait_ready(driver)
            answers = road.run(driver, screens_script(language))
        finally:
            driver.quit()
        pictures = [l for l in answers if l.startswith("shot data:image/png;base64,")]
        for screen, shot in zip(("menu", "collection", "battle", "outcome"), pictures):
            web = os.path.join(out, f"{name}-{language}-{screen}.png")
            with open(web, "wb") as f:
                f.write(base64.b64decode(shot.split(",", 1)[1]))
            native = os.path.join(out, f"native-{language}-{screen}.png")
            if os.path.exists(native):
                result[f"{language} {screen}"] = compare(web, native, os.path.join(out, f"{name}-{language}-{screen}-1280.png"))
                subprocess.run(["convert", os.path.join(out, f"{name}-{language}-{screen}-1280.png"), native,
                                "+append", os.path.join(out, f"{name}-{language}-{screen}-beside-native.png")],
                               check=False)
    return result


# ---- the table ----------------------------------------------------------------------------------

def measure(name, web_root, args, work):
    r = {}
    skip = set(args.skip.split(",")) if args.skip else set()
    if args.only_update:
        r["update"] = new_build_reaches(args.server, web_root, work, os.path.join(work, "pupdate"))
        return r
    if args.only_screens:
        server, port = start_leaderboard(args.server, web_root, work)
        try:
            r["screens"] = screens(f"http://127.0.0.1:{port}/", args.desktop, name, args.out, work)
        finally:
            server.terminate()
            server.wait(timeout=10)
        return r
    server, port = start_leaderboard(args.server, web_root, work)
    static, static_port = start_static(web_root)
    lb_proxy, static_proxy = CountingProxy(port), CountingProxy(static_port)
    lb_url, static_url = f"http://127.0.0.1:{lb_proxy.port}/", f"http://127.0.0.1:{static_proxy.port}/"
    try:
        r["3g_leaderboard"], _ = first_visit(lb_url, lb_proxy, os.path.join(work, "p3gl"), LINK_3G)
        r["3g_static"], _ = first_visit(static_url, static_proxy, os.path.join(work, "p3gs"), LINK_3G)
        r["4g"], r["bytes"] = first_visit(lb_url, lb_proxy, os.path.join(work, "p4g"), LINK_4G, count=True)
        # The second visit: the profile of the 4G visit, no link throttling.
        driver = phone(os.path.join(work, "p4g"))
        try:
            r["second"] = visit(driver, lb_url)
            time.sleep(1)
            r["second_longest_task"] = max(driver.execute_script("return window.__long") or [0])
        finally:
            driver.quit()
        driver = phone(os.path.join(work, "pfirst"))
        try:
            visit(driver, lb_url)
            time.sleep(1)
            r["first_longest_task"] = max(driver.execute_script("return window.__long") or [0])
        finally:
            driver.quit()
        r["battle3"] = battle(lb_url, os.path.join(work, "pb3"), 3.0, args.seconds)
        r["battle1"] = battle(lb_url, os.path.join(work, "pb1"), 1.0, args.seconds)
        if "quads" not in skip:
            r["quads"] = quads_baseline(work, args.seconds)
        if "lighthouse" not in skip:
            r["lighthouse"] = lighthouse(lb_url, work)
        if "screens" not in skip:
            r["screens"] = screens(lb_url, args.desktop, name, args.out, work)
    finally:
        server.terminate()
        server.wait(timeout=10)
        static.shutdown()
    if "update" not in skip:
        r["update"] = new_build_reaches(args.server, web_root, work, os.path.join(work, "pupdate"))
    return r


def size_text(n):
    return f"{n / 1e6:.2f} MB" if n >= 100_000 else f"{n / 1e3:.1f} KB"


def seconds_text(s):
    return "never starts" if s is None else f"{s:.1f} s"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("server")
    parser.add_argument("desktop")
    parser.add_argument("out")
    parser.add_argument("builds", nargs="+", help="NAME=WEB_ROOT")
    parser.add_argument("--seconds", type=float, default=30)
    parser.add_argument("--skip", default="")
    parser.add_argument("--only-update", action="store_true", help="measure only how a new build arrives")
    parser.add_argument("--only-screens", action="store_true", help="compare only the screens with the desktop's")
    parser.add_argument("--speed-only", default="", help="NAMES (comma-separated) measured for speed and size only")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    results = {}
    for spec in args.builds:
        name, web_root = spec.split("=", 1)
        work = tempfile.mkdtemp(prefix=f"duelhall-web-bench-{name}-")
        try:
            build_args = argparse.Namespace(**vars(args))
            if name in args.speed_only.split(","):
                build_args.skip = ",".join(filter(None, [args.skip, "lighthouse", "screens", "update", "quads"]))
            results[name] = measure(name, os.path.abspath(web_root), build_args, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        json.dump(results, open(os.path.join(args.out, "results.json"), "w"), indent=1)
    names = list(results)
    rows = [
        ("first visit, 1.6 Mbit/s + 150 ms, duelhall-leaderboard", lambda r: seconds_text(r["3g_leaderboard"])),
        ("first visit, same link, plain static server", lambda r: seconds_text(r["3g_static"])),
        ("first visit, 9 Mbit/s + 60 ms, CPU 4x", lambda r: seconds_text(r["4g"])),
        ("bytes of a first visit on the wire (service worker too)", lambda r: size_text(r["bytes"])),
        ("second visit, CPU 4x", lambda r: seconds_text(r["second"])),
        ("longest main-thread task, first / second visit, CPU 4x",
         lambda r: f"{r['first_longest_task']:.0f} / {r['second_longest_task']:.0f} ms"),
        ("busy battle, 3x, CPU 4x: game frame median / p99 / worst",
         lambda r: "-" if not r["battle3"] else
         f"{r['battle3']['median']:.1f} / {r['battle3']['p99']:.1f} / {r['battle3']['worst']:.0f} ms"),
        ("same: rAF intervals over 33 ms", lambda r: "-" if not r["battle3"] else f"{r['battle3']['slow_raf']:.1f} %"),
        ("no game: a WebGL page of 0 / 4 / 8 full-screen textured quads a frame, 3x, CPU 4x: rAF over 33 ms",
         lambda r: " / ".join(f"{r['quads'][k]:.1f}" for k in sorted(r["quads"], key=int)) + " %"),
        ("busy battle, 1x, CPU 4x: game frame median / p99",
         lambda r: "-" if not r["battle1"] else f"{r['battle1']['median']:.1f} / {r['battle1']['p99']:.1f} ms"),
        ("Lighthouse 11 mobile: Performance / Accessibility",
         lambda r: "-" if not r.get("lighthouse") else
         f"{r['lighthouse']['performance']} / {r['lighthouse']['accessibility']} (TTI {r['lighthouse']['tti']:.1f} s, "
         f"blocking {r['lighthouse']['tbt']:.0f} ms)"),
        ("a new build (one file changed): launches after the deploy",
         lambda r: "-" if not r.get("update") else "; ".join(
             f"launch {i + 2}: {'new' if fresh else 'old'} build, {seconds_text(s)}, {size_text(b)}"
             for i, (s, b, fresh) in enumerate(r["update"]))),
    ]
    print("| what | " + " | ".join(names) + " |")
    print("|---|" + "---|" * len(names))
    for label, cell in rows:
        cells = []
        for n in names:
            try:
                cells.append(cell(results[n]))
            except (KeyError, TypeError):
                cells.append("-")
        if any(c != "-" for c in cells):
            print(f"| {label} | " + " | ".join(cells) + " |")
    screens_seen = sorted({k for n in names for k in (results[n].get("screens") or {})})
    for k in screens_seen:
        cells = []
        for n in names:
            f = (results[n].get("screens") or {}).get(k)
            cells.append("-" if not f else f"mean {f[0]:.1f} %, peak {f[1]:.0f} %, {f[2]:.1f} % of pixels >10 % off")
        print(f"| screen {k} against the desktop | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
