#include "platform/backend/web/BrowserPictureSource.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/PictureSource.h"
#include "platform/core/Log.h"

namespace dh {

namespace {

// Every file becomes an <img> of its own bytes (a Blob, so nothing is fetched twice); the page
// keeps them by path. An image that failed to load is kept as null and reported when opened.
// clang-format off
EM_JS(void, dh_pictures_prepare, (const char* dir), {
    var root = UTF8ToString(dir);
    var state = Module.dhPictures = { images: new Map(), pending: 0, total: 0, canvas: null, context: null };
    var walk = function (path) {
        var names;
        try { names = FS.readdir(path); } catch (e) { return; }
        names.sort();
        for (var i = 0; i < names.length; ++i) {
            var name = names[i];
            if (name === "." || name === "..") continue;
            var full = path + "/" + name;
            var stat = FS.stat(full);
            if (FS.isDir(stat.mode)) { walk(full); continue; }
            if (name.slice(-4).toLowerCase() !== ".svg") continue;
            load(full);
        }
    };
    var load = function (full) {
        var blob = new Blob([FS.readFile(full)], { type: "image/svg+xml" });
        var image = new Image();
        state.pending++;
        state.total++;
        image.onload = function () {
            // Decoded before the first draw asks for it, so that drawing never waits on parsing.
            var ready = image.decode ? image.decode().catch(function () {}) : Promise.resolve();
            ready.then(function () { state.images.set(full, image); state.pending--; });
        };
        image.onerror = function () { state.images.set(full, null); state.pending--; };
        image.src = URL.createObjectURL(blob);
    };
    walk(root);
});
// clang-format on

// clang-format off
EM_JS(int, dh_pictures_pending, (), {
    return Module.dhPictures ? Module.dhPictures.pending : 0;
});
// clang-format on

// clang-format off
EM_JS(int, dh_pictures_total, (), {
    return Module.dhPictures ? Module.dhPictures.total : 0;
});
// clang-format on

// 1: loaded and drawable; 0: unknown or failed.
// clang-format off
EM_JS(int, dh_pictures_has, (const char* path), {
    var state = Module.dhPictures;
    return state && state.images.get(UTF8ToString(path)) ? 1 : 0;
});
// clang-format on

// Draws the picture stretched to w × h into `out` (w * h * 4 bytes, RGBA, straight alpha).
// clang-format off
EM_JS(int, dh_pictures_draw, (const char* path, int w, int h, int mirrored, std::uint8_t* out), {
    var state = Module.dhPictures;
    var image = state && state.images.get(UTF8ToString(path));
    if (!image) return 0;
    if (!state.canvas) {
        state.canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(w, h)
                                                               : document.createElement("canvas");
    }
    var canvas = state.canvas;
    if (canvas.width < w || canvas.height < h) {
        // Grown only, never shrunk: a new size drops the context's state and memory.
        canvas.width = Math.max(canvas.width, w);
        canvas.height = Math.max(canvas.height, h);
        state.context = null;
    }
    if (!state.context) {
        state.context = canvas.getContext("2d", { willReadFrequently: true });
        if (!state.context) return 0;
        state.context.imageSmoothingQuality = "high";
    }
    var ctx = state.context;
    var t0 = performance.now();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, h);
    if (mirrored) ctx.setTransform(-1, 0, 0, 1, w, 0);
    ctx.drawImage(image, 0, 0, w, h);
    var pixels = ctx.getImageData(0, 0, w, h).data;
    HEAPU8.set(pixels, out);
    var t1 = performance.now();
    (Module.dhDraws = Module.dhDraws || []).push([UTF8ToString(path).split("/").pop(), w, h, Math.round(t1 - t0)]);
    return 1;
});
// clang-format on

}  // namespace

namespace BrowserPictureSource {

void Prepare(const std::string& artDir) {
    dh_pictures_prepare(artDir.c_str());
}

int Pending() {
    return dh_pictures_pending();
}

int Total() {
    return dh_pictures_total();
}

int Loaded() {
    return Total() - Pending();
}

}  // namespace BrowserPictureSource

namespace PictureSource {

struct Handle {
    std::string path;
};

// The browser build has one thread.
const bool kThreadSafe = false;

Handle* Open(const Picture& picture) {
    if (!dh_pictures_has(picture.path.c_str())) {
        Log::Write("Picture could not be read: " + picture.path + ": the browser could not load it");
        return nullptr;
    }
    return new Handle{picture.path};
}

bool Draw(Handle* handle, const Picture&, int w, int h, bool mirrored, std::vector<std::uint32_t>& pixels) {
    if (!handle || w <= 0 || h <= 0)
        return false;
    pixels.resize(std::size_t(w) * std::size_t(h));
    if (!dh_pictures_draw(handle->path.c_str(), w, h, mirrored ? 1 : 0,
                          reinterpret_cast<std::uint8_t*>(pixels.data())))
        return false;
    // The canvas gives R, G, B, A bytes; the game's rasters are 0xAARRGGBB words.
    for (std::uint32_t& p : pixels)
        p = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    return true;
}

void Release(Handle* handle) {
    delete handle;
}

}  // namespace PictureSource
}  // namespace dh
