#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <string>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/PictureSource.h"
#include "platform/core/Log.h"

namespace dh::PictureSource {

// librsvg handles are independent of each other.
const bool kThreadSafe = true;

Handle* Open(const Picture& picture) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(picture.path.c_str(), &error);
    if (!handle) {
        Log::Write("Picture could not be read: " + picture.path +
                   (error ? std::string(": ") + error->message : ""));
        if (error)
            g_error_free(error);
    }
    return reinterpret_cast<Handle*>(handle);
}

void Release(Handle* handle) {
    if (handle)
        g_object_unref(reinterpret_cast<RsvgHandle*>(handle));
}

bool StillReading(Handle*) {
    return false;  // read whole by Open
}

bool Draw(Handle* source, const Picture& picture, int w, int h, bool mirrored,
          std::vector<std::uint32_t>& pixels) {
    auto* handle = reinterpret_cast<RsvgHandle*>(source);
    const float intrinsicW = picture.width, intrinsicH = picture.height;
    if (w <= 0 || h <= 0 || cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w) != w * 4)
        return false;
    // Drawn straight into the raster's own memory (written once before cairo reads it, which
    // spares copy-on-write faults when several pictures are drawn at once).
    pixels.assign(std::size_t(w) * std::size_t(h), 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, double(w) / std::max(1.0f, intrinsicW), double(h) / std::max(1.0f, intrinsicH));
    RsvgRectangle viewport{0, 0, intrinsicW, intrinsicH};
    GError* error = nullptr;
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    if (error)
        g_error_free(error);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!ok)
        return false;
    for (std::uint32_t& p : pixels) {
        // cairo's pixels are premultiplied; we blend straight alpha.
        std::uint32_t a = p >> 24;
        if (a == 0) {
            p = 0;
        } else if (a < 255) {
            std::uint32_t r = (((p >> 16) & 0xFF) * 255 + a / 2) / a;
            std::uint32_t g = (((p >> 8) & 0xFF) * 255 + a / 2) / a;
            std::uint32_t b = ((p & 0xFF) * 255 + a / 2) / a;
            p = (a << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) | std::min(b, 255u);
        }
    }
    // Mirrored after drawing: librsvg refuses a transform that flips the picture
    // ("InvalidSize"), so the rows are reversed here instead.
    if (mirrored) {
        for (int y = 0; y < h; ++y) {
            std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(w);
            std::reverse(row, row + w);
        }
    }
    return true;
}

}  // namespace dh::PictureSource
