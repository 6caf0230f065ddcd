// Keeps the game on the device after the first visit so that it starts offline, and brings a
// new build at the next launch, downloading only the files that changed.
//
// FILES (filled in by scripts/build-web.sh) lists every file of this build with the hash of its
// bytes: in the file's name for all but the page and its manifest, whose hash comes beside. The
// cache holds files by name (the page and its manifest by name and hash), so a file that did not
// change between builds is the same entry and is never fetched again. On the first visit the page
// has put the game's files in the cache itself before registering this worker, and the rest come
// from the browser's HTTP cache: nothing is downloaded twice.
//
// A new build's worker installs while the old build plays, fetching only what the cache lacks,
// and takes over at once; the page already running keeps its build, and the next launch starts
// the new one. The leaderboard is never cached; offline, its requests fail and the game shows
// placeholders.
"use strict";
const FILES = [@FILES@];
const CACHE = "duelhall-files";  // shared with loader.js
const scope = self.registration.scope;
const keyOf = (path, hash) => new URL(hash ? path + "?build=" + hash : path, scope).href;
const KEYS = new Map(FILES.map(([path, hash]) => [new URL(path, scope).href, keyOf(path, hash)]));
const PAGE = keyOf(...FILES.find(([path]) => path === "index.html"));

self.addEventListener("install", (event) => {
    event.waitUntil((async () => {
        const cache = await caches.open(CACHE);
        for (const [path, hash] of FILES) {
            const key = keyOf(path, hash);
            if (await cache.match(key))
                continue;
            // A hashed name never changes its bytes: whatever the browser holds of it will do. The
            // page and its manifest are asked for anew (answered "not modified" when unchanged).
            const response = await fetch(new Request(path, { cache: hash ? "no-cache" : "force-cache" }));
            if (!response.ok)
                throw new Error(path + ": HTTP " + response.status);
            await cache.put(key, response);
        }
        await self.skipWaiting();
    })());
});

self.addEventListener("activate", (event) => {
    event.waitUntil((async () => {
        // Older builds' files, and the caches of the builds that kept one cache each.
        for (const name of await caches.keys())
            if (name.startsWith("duelhall-") && name !== CACHE)
                await caches.delete(name);
        const cache = await caches.open(CACHE);
        const kept = new Set(KEYS.values());
        // Beside a file, what the page made from it (sounds made by this build's code from this
        // build's data: "FILE?sound=NAME&data=FILE").
        const keptBeside = (url) => {
            const u = new URL(url);
            const data = u.searchParams.get("data");
            u.search = "";
            return kept.has(u.href) && data !== null && kept.has(new URL(data, scope).href);
        };
        for (const request of await cache.keys())
            if (!kept.has(request.url) && !keptBeside(request.url))
                await cache.delete(request);
        await self.clients.claim();
    })());
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== self.location.origin || url.pathname.startsWith("/inapp/"))
        return;
    url.search = "";
    const key = request.mode === "navigate" || url.href === scope ? PAGE : KEYS.get(url.href);
    if (!key)
        return;
    event.respondWith(caches.open(CACHE).then((cache) => cache.match(key).then((hit) => hit || fetch(request))));
});
