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
// keeps them by path. An image that failed to load is kept as null and reported when opened. A
// few load at a time, each started from the last one's event, so that no task of the page's does
// the work for all of them.
// clang-format off
EM_JS(void, dh_pictures_prepare, (const char* dir), {
    var root = UTF8ToString(dir);
    var state = Module.dhPictures = { images: new Map(), canvas: null, context: null };
    var queue = [];
    var walk = function (path) {
        var names;
        try { names = FS.readdir(path); } catch (e) { return; }
        names.sort();
        for (var i = 0; i < names.length; ++i) {
            var name = names[i];
            if (name === "." || name === "..") continue;
            var full = path + "/" + name;
            if (FS.isDir(FS.stat(full).mode)) { walk(full); continue; }
            if (name.slice(-4).toLowerCase() === ".svg") queue.push(full);
        }
    };
    walk(root);
    state.known = new Set(queue);
    // Whether some are still loading (a script waits for them before its next command).
    state.busy = function () { return state.images.size < state.known.size; };
    // A picture asked for before its turn starts loading at once, beside those under way.
    state.want = function (full) {
        var at = queue.indexOf(full);
        if (at >= 0) load(queue.splice(at, 1)[0], false);
    };
    var next = function () {
        var full = queue.shift();
        if (full !== undefined) load(full, true);
    };
    var load = function (full, chained) {
        var image = new Image();
        var done = function (loaded) {
            state.images.set(full, loaded ? image : null);
            if (chained) setTimeout(next, 0);
        };
        image.onload = function () { done(true); };
        image.onerror = function () { done(false); };
        // The desktop's librsvg draws every stroke scaled with the picture, vector-effect or not;
        // a browser keeps a non-scaling stroke at its width in screen pixels, a fraction of the
        // desktop's on a panel stretched large. The page draws them as the desktop does.
        var text = FS.readFile(full, { encoding: "utf8" }).split('vector-effect="non-scaling-stroke"').join("");
        image.src = URL.createObjectURL(new Blob([text], { type: "image/svg+xml" }));
    };
    for (var n = 0; n < 4; ++n) next();
});
// 2: loaded and drawable; 1: still loading; 0: unknown, or it failed to load.
// clang-format off
EM_JS(int, dh_pictures_state, (const char* path), {
    var state = Module.dhPictures;
    var full = UTF8ToString(path);
    if (!state || !state.known.has(full)) return 0;
    if (!state.images.has(full)) return 1;
    return state.images.get(full) ? 2 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, dh_pictures_want, (const char* path), {
    if (Module.dhPictures) Module.dhPictures.want(UTF8ToString(path));
});
// clang-format on

// Draws rows y0 .. y0 + rows of the picture stretched to w × h into `out` (w * rows * 4 bytes,
// RGBA, straight alpha); 0 when it cannot.
// clang-format off
EM_JS(int, dh_pictures_draw, (const char* path, int w, int h, int mirrored, int y0, int rows, std::uint8_t* out), {
    var state = Module.dhPictures;
    var image = state && state.images.get(UTF8ToString(path));
    if (!image) return 0;
    if (!state.canvas) {
        state.canvas = typeof OffscreenCanvas !== "undefined" ? new OffscreenCanvas(w, rows)
                                                               : document.createElement("canvas");
    }
    var canvas = state.canvas;
    if (canvas.width < w || canvas.height < rows) {
        // Grown only, never shrunk: a new size drops the context's state and memory.
        canvas.width = Math.max(canvas.width, w);
        canvas.height = Math.max(canvas.height, rows);
        state.context = null;
    }
    if (!state.context) {
        state.context = canvas.getContext("2d", { willReadFrequently: true });
        if (!state.context) return 0;
        state.context.imageSmoothingQuality = "high";
    }
    var ctx = state.context;
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, w, rows);
    if (mirrored) ctx.setTransform(-1, 0, 0, 1, w, -y0);
    else ctx.setTransform(1, 0, 0, 1, 0, -y0);
    ctx.drawImage(image, 0, 0, w, h);
    var pixels = ctx.getImageData(0, 0, w, rows).data;
    HEAPU8.set(pixels, out);
    return 1;
});
// clang-format on

// A large raster is drawn a band of rows a call, so that no task of the page's draws all of it.
constexpr std::size_t kBandPixels = 640 * 1024;

}  // namespace

namespace BrowserPictureSource {

void Prepare(const std::string& artDir) {
    dh_pictures_prepare(artDir.c_str());
}

}  // namespace BrowserPictureSource

namespace PictureSource {

struct Handle {
    std::string path;
    // Rasters under way, drawn in bands.
    struct Partial {
        int w = 0, h = 0;
        bool mirrored = false;
        int rows = 0;  // drawn so far
        std::vector<std::uint32_t> pixels;
    };
    std::vector<Partial> partials;
};

// The browser build has one thread.
const bool kThreadSafe = false;

Handle* Open(const Picture& picture) {
    if (dh_pictures_state(picture.path.c_str()) == 0) {
        Log::Write("Picture could not be read: " + picture.path + ": the browser could not load it");
        return nullptr;
    }
    return new Handle{picture.path};
}

bool Draw(Handle* handle, const Picture&, int w, int h, bool mirrored, std::vector<std::uint32_t>& pixels) {
    if (!handle || w <= 0 || h <= 0)
        return false;
    if (dh_pictures_state(handle->path.c_str()) == 1) {
        dh_pictures_want(handle->path.c_str());
        return false;
    }
    auto it = std::find_if(handle->partials.begin(), handle->partials.end(), [&](const Handle::Partial& p) {
        return p.w == w && p.h == h && p.mirrored == mirrored;
    });
    if (it == handle->partials.end()) {
        // A size given up for another is not kept for long (its pixels are a whole raster's).
        if (handle->partials.size() >= 2)
            handle->partials.erase(handle->partials.begin());
        it = handle->partials.insert(handle->partials.end(), Handle::Partial{w, h, mirrored, 0, {}});
        it->pixels.resize(std::size_t(w) * std::size_t(h));
    }
    Handle::Partial& partial = *it;
    const int rows = std::min(h - partial.rows, std::max(1, int(kBandPixels / std::size_t(w))));
    std::uint32_t* band = partial.pixels.data() + std::size_t(partial.rows) * std::size_t(w);
    if (!dh_pictures_draw(handle->path.c_str(), w, h, mirrored ? 1 : 0, partial.rows, rows,
                          reinterpret_cast<std::uint8_t*>(band))) {
        handle->partials.erase(it);
        return false;
    }
    // The canvas gives R, G, B, A bytes; the game's rasters are 0xAARRGGBB words.
    for (std::uint32_t *p = band, *end = band + std::size_t(rows) * std::size_t(w); p != end; ++p)
        *p = (*p & 0xFF00FF00u) | ((*p & 0xFFu) << 16) | ((*p >> 16) & 0xFFu);
    partial.rows += rows;
    if (partial.rows < h)
        return false;  // the rest in the next frames (StillReading)
    pixels = std::move(partial.pixels);
    handle->partials.erase(it);
    return true;
}

void Release(Handle* handle) {
    delete handle;
}

bool StillReading(Handle* handle) {
    return handle && (dh_pictures_state(handle->path.c_str()) == 1 || !handle->partials.empty());
}

}  // namespace PictureSource
}  // namespace dh
