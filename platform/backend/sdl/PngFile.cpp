/*
 * Copies the caller's pixel rows into a cairo image surface, premultiplying the translucent ones,
 * and has cairo encode that surface as a PNG.
 */
#include "platform/backend/sdl/PngFile.h"

#include <cairo.h>

#include <cstring>

namespace dh {

bool PngFile::Save(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
    // The product is taken in size_t, so large sizes do not overflow int; pixels past width *
    // height are ignored.
    if (width <= 0 || height <= 0 || pixels.size() < std::size_t(width) * std::size_t(height))
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // A failed create still returns a surface object, which is released like a good one.
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        const std::uint32_t* row = pixels.data() + std::size_t(y) * std::size_t(width);
        // The stride counts bytes and may exceed width * 4, so rows are found by it, not by the
        // width.
        auto* out = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < width; ++x) {
            // cairo wants premultiplied pixels; a screen is opaque, so only a translucent
            // pixel (there is none in a screenshot) would need work.
            std::uint32_t p = row[x];
            std::uint32_t a = p >> 24;
            if (a == 255) {
                out[x] = p;
            } else {
                // 0x80FF0000 has a = 128, so r = 255 * 128 / 255 = 128 and 0x80800000 is stored.
                std::uint32_t r = ((p >> 16) & 0xFF) * a / 255, g = ((p >> 8) & 0xFF) * a / 255,
                              b = (p & 0xFF) * a / 255;
                out[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
    cairo_surface_mark_dirty(surface);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace dh
