// Starts the game on the page: the loading bar, the canvas, sound on the first touch, the
// service worker, and window.duelhall, through which tests and tools drive the game.
"use strict";
(function () {
    // Filled in by scripts/build-web.sh: the game's files (named after their hashes) with their
    // sizes as they arrive in the page, and the languages of the content's lan_* files with the
    // game's first-start rule ({languages, default, withoutDeviceLanguage}).
    const FILES = @GAME_FILES@;
    const GAME_LANGUAGES = @LANGUAGES@;
    const LANGUAGES = GAME_LANGUAGES.languages;
    const CACHE = "duelhall-files";  // shared with sw.js
    const canvas = document.getElementById("canvas");
    const loading = document.getElementById("loading");
    const progress = document.getElementById("progress");
    const status = document.getElementById("status");
    const retryButton = document.getElementById("retry");
    // The page's own words, in the game's language: the saved choice, else the game's first-start
    // rule (the device's language when the game has it, one for a device naming none, the default
    // otherwise). A language the page has no words for speaks English here.
    const words = {
        en: { loading: "Loading…", starting: "Starting…", turn: "Turn your phone to play",
              of: "of", js: "The game's script", wasm: "The game", data: "The pictures, sounds and texts",
              stalled: "are not arriving; trying again", failed: "could not be downloaded", retry: "Try again",
              music: "music", content: "characters", screens: "screens", menu: "the menu",
              broken: "The game could not start" },
        ru: { loading: "Загрузка…", starting: "Запуск…", turn: "Поверни телефон, чтобы играть",
              of: "из", js: "Сценарий игры", wasm: "Игра", data: "Картинки, звуки и тексты",
              stalled: "не приходят; пробуем снова", failed: "не удалось загрузить", retry: "Повторить",
              music: "музыка", content: "персонажи", screens: "экраны", menu: "меню",
              broken: "Игра не смогла запуститься" },
    };
    function pageLanguage() {
        let saved = null;
        try { saved = window.localStorage.getItem("duelhall.pref._language"); } catch (e) {}
        if (saved && saved[0] === "s" && LANGUAGES.includes(saved.substring(1)))
            return saved.substring(1);
        const device = ((navigator.languages && navigator.languages[0]) || navigator.language || "").toLowerCase();
        if (device === "")
            return GAME_LANGUAGES.withoutDeviceLanguage;
        const code = device.split(/[-_]/)[0];
        return LANGUAGES.includes(code) ? code : GAME_LANGUAGES.default;
    }
    let language = pageLanguage();
    const say = () => words[language] || words.en;
    // The status line's stage only moves forward: loading, then starting, then hidden; within a
    // stage the line says what the page is waiting for.
    const stages = ["loading", "starting", "hidden"];
    let stage = 0;
    const statusShown = [];  // each stage's word as the status line first showed it, for the browser check
    function advanceStatus(to, detail) {
        const next = stages.indexOf(to);
        if (next < stage)
            return;
        if (next > stage || statusShown.length === 0)
            statusShown.push(to === "hidden" ? "" : say()[to]);
        stage = next;
        if (to === "hidden") {
            loading.classList.add("done");
            return;
        }
        status.textContent = say()[to] + (detail ? " " + detail : "");
    }
    function showBar(fraction) {
        const percent = Math.max(0, Math.min(100, 100 * fraction));
        progress.style.width = percent.toFixed(1) + "%";
        loading.setAttribute("aria-valuenow", String(Math.round(percent)));
    }
    document.documentElement.lang = language;
    document.getElementById("turn-text").textContent = say().turn;
    advanceStatus("loading");
    let readyResolve;
    const ready = new Promise((resolve) => { readyResolve = resolve; });

    // An upright phone shows the notice to turn it, and the game pauses behind it as for a
    // hidden tab. The notice speaks the language picked in the game since the page loaded.
    const upright = window.matchMedia("(orientation: portrait) and (pointer: coarse)");
    let covered = false;
    const coverGame = () => {
        language = pageLanguage();
        document.documentElement.lang = language;
        document.getElementById("turn-text").textContent = say().turn;
        if (window.Module && window.Module._dh_page_covered && covered !== upright.matches) {
            covered = upright.matches;
            window.Module._dh_page_covered(covered ? 1 : 0);
        }
    };
    if (upright.addEventListener)
        upright.addEventListener("change", coverGame);

    // Every file is downloaded by the page itself, so that the bar counts the bytes of all of
    // them, a stalled or failed download is seen, said and tried again, and the bytes go into the
    // cache the service worker answers from (it downloads nothing a second time).
    const kinds = ["js", "wasm", "data"];
    const arrived = { js: 0, wasm: 0, data: 0 };
    const total = kinds.reduce((n, k) => n + FILES[k].bytes, 0);
    const megabytes = (n) => (n / 1e6).toFixed(1);
    let trouble = null;  // what the line says while a download has trouble
    function showLoading() {
        const got = kinds.reduce((n, k) => n + arrived[k], 0);
        showBar(got / total);
        advanceStatus("loading", trouble || megabytes(got) + " " + say().of + " " + megabytes(total) + " MB");
    }
    const kStallMs = 15000;
    let retryNow = null;  // ends a wait between tries early ("Try again")
    retryButton.addEventListener("click", () => { if (retryNow) retryNow(); });
    const cacheKey = (kind) => new URL(FILES[kind].url, location.href).href;
    const types = { js: "text/javascript", wasm: "application/wasm", data: "application/octet-stream" };
    // What an earlier visit kept of this build: the file's answer from Cache Storage, or null.
    async function kept(kind) {
        try {
            return window.caches ? (await (await caches.open(CACHE)).match(cacheKey(kind))) || null : null;
        } catch (e) {
            return null;
        }
    }
    // A file's bytes, or for the game's code an answer to compile from: kept from an earlier visit
    // (all there at once), else downloaded.
    async function fetchFile(kind) {
        const answer = await kept(kind);
        if (answer) {
            if (kind === "wasm") {
                arrived[kind] = FILES[kind].bytes;
                showLoading();
                return { response: answer };
            }
            try {
                const bytes = new Uint8Array(await answer.arrayBuffer());
                if (bytes.length === FILES[kind].bytes) {
                    arrived[kind] = bytes.length;
                    showLoading();
                    return bytes;
                }
            } catch (e) {}
        }
        return download(kind);
    }
    async function download(kind) {
        const file = FILES[kind];
        for (let attempt = 1; ; ++attempt) {
            const controller = new AbortController();
            let stalled = false, timer = 0;
            const watch = () => {
                clearTimeout(timer);
                timer = setTimeout(() => { stalled = true; controller.abort(); }, kStallMs);
            };
            try {
                watch();
                const response = await fetch(file.url, { signal: controller.signal });
                if (!response.ok)
                    throw new Error("HTTP " + response.status);
                const reader = response.body.getReader();
                const bytes = new Uint8Array(file.bytes);
                let at = 0;
                for (;;) {
                    const { done, value } = await reader.read();
                    if (done)
                        break;
                    watch();
                    if (at + value.length > bytes.length)
                        throw new Error("longer than this build's file");
                    bytes.set(value, at);
                    at += value.length;
                    arrived[kind] = at;
                    if (trouble === null)
                        showLoading();
                }
                clearTimeout(timer);
                if (at !== bytes.length)
                    throw new Error("cut short");
                if (trouble !== null) {
                    trouble = null;
                    retryButton.hidden = true;
                    showLoading();
                }
                return bytes;
            } catch (e) {
                clearTimeout(timer);
                console.warn("duelhall: " + file.url + ": " + (stalled ? "stalled" : e));
                arrived[kind] = 0;  // the next try starts over, and the bar says so
                trouble = say()[kind] + " " + (stalled ? say().stalled : say().failed + " (" + e.message + ")");
                retryButton.textContent = say().retry;
                retryButton.hidden = attempt < 2;
                showLoading();
                // Waits longer after each failure, at most 20 s; "Try again" ends the wait.
                await new Promise((resolve) => {
                    retryNow = resolve;
                    setTimeout(resolve, Math.min(20000, 1000 * 2 ** Math.min(attempt - 1, 5)));
                });
                retryNow = null;
            }
        }
    }
    // The downloaded files go into the service worker's cache, unless they came from it.
    async function keepInCache(kind, bytes) {
        const cache = await caches.open(CACHE);
        if (!(await cache.match(cacheKey(kind))))
            await cache.put(cacheKey(kind), new Response(bytes, { headers: { "Content-Type": types[kind] } }));
    }
    // Sounds the game made on an earlier visit of this build, kept beside its files (a later
    // start copies them instead of making them again): by name, as the game's samples.
    const soundKey = (name) => new URL(FILES.wasm.url + "?sound=" + encodeURIComponent(name) + "&data=" +
                                       encodeURIComponent(FILES.data.url), location.href).href;
    const madeSounds = new Map();  // made on this visit, to be kept once the game runs
    async function keptSounds() {
        const found = {};
        try {
            if (!window.caches)
                return found;
            const cache = await caches.open(CACHE);
            for (const request of await cache.keys()) {
                const url = new URL(request.url);
                const name = url.searchParams.get("sound");
                if (name && request.url === soundKey(name))
                    found[name] = new Float32Array(await (await cache.match(request)).arrayBuffer());
            }
        } catch (e) {
            console.warn("duelhall: kept sounds could not be read: " + e);
        }
        return found;
    }
    // The browser keeps what it compiled of the game's code only for code compiled from a
    // response it can find again: downloaded bytes go into Cache Storage first and are compiled
    // from there, so that the next visit starts from the compiled code. Without the cache (full,
    // refused) they are compiled from the bytes; code the cache gave that does not compile is
    // dropped and downloaded anew.
    async function compileGame(wasm) {
        if (wasm.response) {
            try {
                return await WebAssembly.compileStreaming(wasm.response);
            } catch (e) {
                console.warn("duelhall: the kept game did not compile (" + e + "); downloading it again");
                try { await (await caches.open(CACHE)).delete(cacheKey("wasm")); } catch (e2) {}
                wasm = await download("wasm");
            }
        }
        if (window.caches) {
            try {
                await keepInCache("wasm", wasm);
                const answer = await kept("wasm");
                if (answer)
                    return await WebAssembly.compileStreaming(answer);
            } catch (e) {
                console.warn("duelhall: compiling without the cache: " + e);
            }
        }
        return WebAssembly.compile(wasm);
    }
    let failed = false;
    function fail(why) {
        if (failed)
            return;
        failed = true;
        loading.classList.remove("done");
        advanceStatus("starting");
        status.textContent = say().broken + (why ? ": " + why : "");
        retryButton.textContent = say().retry;
        retryButton.hidden = false;
        retryNow = () => location.reload();
    }

    window.Module = {
        canvas: canvas,
        // The glue would fetch these itself: the page has them already.
        instantiateWasm: function (imports, receive) {
            const wasm = window.Module.wasm;
            window.Module.wasm = null;
            compileGame(wasm)
                .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
                .catch((e) => fail(String(e)));
            return {};
        },
        getPreloadedPackage: function () {
            const data = window.Module.dataBytes;
            window.Module.dataBytes = null;
            return data.buffer;
        },
        // The steps the game takes after its downloads, one a frame (see app/web/WebMain.cpp).
        onStarting: function (what, step, steps) {
            window.duelhall.startSteps.push([what, Math.round(performance.now())]);
            advanceStatus("starting", "(" + (say()[what] || what) + ")");
        },
        onAbort: function (what) { fail(String(what)); },
        // A sound the game made during start-up: kept for the next start of this build.
        onSoundMade: function (name, samples) { madeSounds.set(name, samples); },
        onGameReady: function () {
            coverGame();
            advanceStatus("hidden");
            // Milliseconds from the start of navigation to the first drawn frame.
            window.duelhall.firstFrameMs = performance.now();
            readyResolve();
        },
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
    };

    async function start() {
        showLoading();
        const sounds = keptSounds();
        const files = Promise.all(kinds.map(fetchFile));
        // The game draws through WebGL, whose context takes a while to make: it is made while the
        // files arrive, as the game asks for it, and the game finds it made.
        try {
            canvas.getContext("webgl", { alpha: false, depth: true, stencil: false, antialias: false,
                                         majorVersion: 1, minorVersion: 0 });
        } catch (e) {}
        const [js, wasm, data] = await files;
        window.Module.keptSounds = await sounds;
        showBar(1);
        advanceStatus("starting");
        window.Module.wasm = wasm;
        window.Module.dataBytes = data;
        const script = document.createElement("script");
        script.src = URL.createObjectURL(new Blob([js], { type: "text/javascript" }));
        script.onerror = () => fail("");
        window.addEventListener("error", (e) => { if (!window.duelhall.firstFrameMs) fail(e.message); });
        document.body.appendChild(script);
        await ready;
        // Once the game runs: the files go where the service worker finds them, and then the
        // worker is registered (it would otherwise download them itself).
        try {
            if (window.caches) {
                await keepInCache("js", js);
                await keepInCache("data", data);
                const cache = await caches.open(CACHE);
                for (const [name, samples] of madeSounds)
                    await cache.put(soundKey(name), new Response(samples, { headers: { "Content-Type": "application/octet-stream" } }));
                madeSounds.clear();
            }
        } catch (e) {
            console.warn("duelhall: could not keep the game for offline play: " + e);
        }
        if ("serviceWorker" in navigator && (location.protocol === "https:" || location.hostname === "localhost" ||
                                             location.hostname === "127.0.0.1"))
            // A page the worker already answered asks at once whether a new build is out (its
            // worker then downloads what changed, for the next launch); the browser's own check
            // comes late or not at all when the game is closed soon.
            window.duelhall.worker = navigator.serviceWorker.register("sw.js", { updateViaCache: "none" })
                .then((registration) => navigator.serviceWorker.controller ? registration.update() : null)
                .catch((e) => console.warn("service worker: " + e));
    }
    // The loading screen is on the screen before the downloads start: what the player sees first
    // never waits on them, even where they would come at once (a tab in the background paints
    // nothing: then a moment later).
    let started = false;
    const startOnce = () => { if (!started) { started = true; start(); } };
    if (window.PerformanceObserver && PerformanceObserver.supportedEntryTypes &&
        PerformanceObserver.supportedEntryTypes.includes("paint")) {
        const painted = () => performance.getEntriesByType("paint").length > 0;
        if (painted()) {
            startOnce();
        } else {
            const observer = new PerformanceObserver(() => { if (painted()) { observer.disconnect(); startOnce(); } });
            observer.observe({ type: "paint" });
        }
        setTimeout(startOnce, 300);
    } else {
        requestAnimationFrame(() => setTimeout(startOnce, 0));
        setTimeout(startOnce, 100);
    }

    // Browsers start sound only after the player touches the page (the glue also resumes on
    // a first key, mouse or touch; a pointer or a lifted finger counts here too).
    const resumeSound = function () {
        const ctx = window.Module.SDL2 && window.Module.SDL2.audioContext;
        if (ctx && ctx.state === "suspended")
            ctx.resume();
    };
    for (const type of ["pointerdown", "touchend", "keydown", "mousedown"])
        document.addEventListener(type, resumeSound, { capture: true, passive: true });

    // A phone shows its keyboard only for a text element focused during the tap itself, before
    // the game has seen the tap: a hidden one stands in for the game's text inputs, and what is
    // typed into it (keys, an on-screen keyboard's words and corrections) goes to the focused input.
    const typing = document.createElement("input");
    typing.id = "typing";
    typing.type = "text";
    typing.autocomplete = "off";
    typing.spellcheck = false;
    typing.setAttribute("aria-hidden", "true");
    document.body.appendChild(typing);
    let mirrored = "";  // what the game's input holds, as far as the hidden element knows
    const fieldText = function () {
        const pointer = window.Module._dh_text_input_text ? window.Module._dh_text_input_text() : 0;
        return pointer ? takeText(pointer) : null;
    };
    // A phone's keyboard covers the lower part of the screen without resizing the page (only the
    // visual viewport shrinks): while an input is edited, the canvas moves up just enough for the
    // input to show above the keyboard, and back once the edit ends. The browser maps touches
    // through the moved canvas, so taps still land where they are drawn.
    const viewport = window.visualViewport;
    let shifted = 0, wanted = 0, fingers = 0;
    const inputRect = function () {
        const pointer = window.Module._dh_text_input_rect ? window.Module._dh_text_input_rect() : 0;
        if (!pointer)
            return null;
        const [left, top, width, height] = takeText(pointer).split(" ").map(Number);
        return { left: left, top: top, width: width, height: height };
    };
    const shiftCanvas = function (by) {
        wanted = by;
        // Never moved under a finger: a press on a button ends the edit, and its release must land
        // on the button it pressed. The move waits for the last finger to lift.
        if (fingers > 0 || by === shifted)
            return;
        shifted = by;
        canvas.style.transform = by ? "translateY(" + -by + "px)" : "";
    };
    const countFingers = function (e) {
        fingers = e.touches.length;
        // After the game's own handlers have read this touch where it was.
        if (fingers === 0 && wanted !== shifted)
            setTimeout(() => shiftCanvas(wanted), 0);
    };
    for (const type of ["touchstart", "touchend", "touchcancel"])
        document.addEventListener(type, countFingers, { capture: true, passive: true });
    const keepInputVisible = function () {
        const rect = viewport && document.activeElement === typing ? inputRect() : null;
        if (!rect) {
            shiftCanvas(0);
            return;
        }
        const margin = 8;
        // The unmoved canvas starts at the top of the layout viewport; the visual one is inside it.
        const seenTop = viewport.offsetTop, seenBottom = viewport.offsetTop + viewport.height;
        let by = Math.max(0, rect.top + rect.height + margin - seenBottom);
        // An input taller than what is left shows its top.
        by = Math.min(by, Math.max(0, rect.top - margin - seenTop));
        shiftCanvas(Math.round(by));
    };
    if (viewport) {
        viewport.addEventListener("resize", keepInputVisible);
        viewport.addEventListener("scroll", keepInputVisible);
    }
    let watch = 0;
    const stopTyping = function () {
        clearInterval(watch);
        watch = 0;
        if (document.activeElement === typing)
            typing.blur();
        shiftCanvas(0);
    };
    canvas.addEventListener("touchend", (e) => {
        const touch = e.changedTouches[0];
        if (!touch || !window.Module._dh_text_input_at)
            return;
        const r = canvas.getBoundingClientRect();
        if (!window.Module._dh_text_input_at(touch.clientX - r.left, touch.clientY - r.top))
            return;
        typing.value = mirrored = "";
        typing.focus();
        // The game focuses its input on its next frame: then the hidden element takes its text,
        // and once the game lets go of it (Enter, a tap elsewhere, a new screen) the keyboard goes.
        clearInterval(watch);
        let seen = false;
        watch = setInterval(() => {
            const text = fieldText();
            if (text === null) {
                if (seen) stopTyping();
                return;
            }
            if (!seen) {
                seen = true;
                typing.value = mirrored = text;
            }
            keepInputVisible();
        }, 100);
    }, { passive: true });
    typing.addEventListener("input", () => {
        const before = Array.from(mirrored), now = Array.from(typing.value);
        let same = 0;
        while (same < before.length && same < now.length && before[same] === now[same])
            same++;
        window.Module.ccall("dh_text_input_edit", null, ["number", "string"],
                            [before.length - same, now.slice(same).join("")]);
        mirrored = typing.value;
        // The game may refuse letters (a length limit, line breaks): the element shows what it kept.
        const kept = fieldText();
        if (kept !== null && kept !== mirrored)
            typing.value = mirrored = kept;
    });
    typing.addEventListener("keydown", (e) => {
        e.stopPropagation();  // the game reads this typing from the element, not as key presses
        if (e.key === "Enter") {
            window.Module._dh_text_input_submit();
            stopTyping();
        }
    });
    for (const type of ["keyup", "keypress"])
        typing.addEventListener(type, (e) => e.stopPropagation());
    typing.addEventListener("blur", () => {
        clearInterval(watch);
        watch = 0;
        shiftCanvas(0);
    });

    // No page zoom from a double tap or a pinch on the game, no pull-to-refresh: during play a
    // finger is always the game's (the page itself allows zoom, for whoever needs it elsewhere).
    document.addEventListener("touchmove", (e) => e.preventDefault(), { passive: false });
    document.addEventListener("gesturestart", (e) => e.preventDefault());
    document.addEventListener("dblclick", (e) => e.preventDefault());

    // Ask the browser to keep the save when the device runs short of space.
    if (navigator.storage && navigator.storage.persist)
        navigator.storage.persist().catch(() => {});

    const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
    // Commands run one top-level line (or repeat block) at a time, with the browser's event loop
    // in between so that leaderboard answers can arrive as they would between frames.
    function chunks(text) {
        const out = [];
        let current = [];
        let depth = 0;
        for (const line of text.split("\n")) {
            const word = line.trim().split(/\s+/)[0];
            current.push(line);
            if (word === "repeat") depth++;
            else if (word === "end" && depth > 0) depth--;
            if (depth === 0) {
                out.push(current.join("\n"));
                current = [];
            }
        }
        if (current.length) out.push(current.join("\n"));
        return out;
    }
    function toDataUrl(path) {
        const bytes = window.Module.FS.readFile(path);
        window.Module.FS.unlink(path);
        let binary = "";
        for (let i = 0; i < bytes.length; i += 0x8000)
            binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return "data:image/png;base64," + btoa(binary);
    }
    // The game's answers come as text it allocated; read and free it.
    function takeText(pointer) {
        const text = window.Module.UTF8ToString(pointer);
        window.Module._free(pointer);
        return text;
    }
    let queue = Promise.resolve();
    async function runNow(text) {
        await ready;
        const answers = [];
        try {
            for (const chunk of chunks(String(text))) {
                if (!chunk.trim()) continue;
                // A script's screens are drawn whole, as a player sees them once the pictures are in.
                const pictures = window.Module.dhPictures;
                for (let waited = 0; pictures && pictures.busy() && waited < 5000; waited += 5)
                    await sleep(5);
                const out = takeText(window.Module.ccall("dh_run", "number", ["string"], [chunk]));
                for (const line of out.split("\n")) {
                    if (!line) continue;
                    if (line.startsWith("shot ")) {
                        // Shots are answered with the picture itself.
                        const path = line.substring(5);
                        answers.push("shot " + toDataUrl(path));
                    } else {
                        answers.push(line);
                    }
                }
                if (answers.some((l) => l === "quit")) break;
                for (let waited = 0; window.Module._dh_pending_requests() > 0 && waited < 3000; waited += 5)
                    await sleep(5);
                await sleep(0);
            }
        } finally {
            window.Module._dh_script_done();
        }
        return answers;
    }
    window.duelhall = {
        ready: ready,
        firstFrameMs: null,
        // Settles once the service worker is registered and, on a later launch, has looked for a
        // new build (null until the game runs).
        worker: null,
        // Each start-up step with the milliseconds from navigation at which it began.
        startSteps: [],
        // The texts the loading status line showed, in order ("" once it was hidden).
        statusShown: statusShown,
        // Runs automation commands (the language of --script, one a line); resolves to the
        // answer lines as the desktop driver prints them. `shot NAME` answers with a data URL.
        run: function (text) {
            const result = queue.then(() => runNow(text));
            queue = result.catch(() => {});
            return result;
        },
        // Milliseconds each display frame took since the last call.
        takeFrameTimes: function () {
            return takeText(window.Module._dh_take_frame_times())
                .split("\n").filter((s) => s).map(Number);
        },
        memoryBytes: function () { return window.Module.HEAP8 ? window.Module.HEAP8.length : 0; },
    };
})();
