// Keeps the game on the device after the first visit so that it starts offline. The cache is
// named after the build: a new build installs beside the old one and replaces it once ready.
// The leaderboard is never cached; offline, its requests fail and the game shows placeholders.
"use strict";
const CACHE = "duelhall-@BUILD_VERSION@";
const SHELL = ["./", "index.html", "page.css", "loader.js", "game.js", "game.wasm", "game.data",
               "manifest.webmanifest", "icons/icon-192.png", "icons/icon-512.png"];

self.addEventListener("install", (event) => {
    event.waitUntil(caches.open(CACHE)
        .then((cache) => cache.addAll(SHELL.map((u) => new Request(u, { cache: "reload" }))))
        .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
    event.waitUntil(caches.keys()
        .then((keys) => Promise.all(keys.filter((k) => k.startsWith("duelhall-") && k !== CACHE)
                                        .map((k) => caches.delete(k))))
        .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
    const request = event.request;
    const url = new URL(request.url);
    if (request.method !== "GET" || url.origin !== self.location.origin || url.pathname.startsWith("/inapp/"))
        return;
    event.respondWith(caches.open(CACHE).then((cache) =>
        cache.match(request, { ignoreSearch: true }).then((hit) => hit || fetch(request).then((response) => {
            if (response.ok && SHELL.some((u) => url.pathname.endsWith("/" + u.replace("./", ""))))
                cache.put(request, response.clone());
            return response;
        }))));
});
