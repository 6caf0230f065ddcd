#pragma once
// Draws into the software target's pixels (0xAARRGGBB rows; the target's alpha is ignored and
// written as 255): plain and translucent rectangles, copies of straight-alpha rasters (tinted,
// pixel for pixel or stretched), triangles (plain or textured) and the particles' soft dots.
// Every pixel is worked out from its own position and what is drawn, never from where the clip
// begins, so a part of the screen drawn again through a clip comes out exactly as it does in a
// whole redraw — what lets the renderer redraw only what changed.
#include <cstddef>
#include <cstdint>

#include "platform/backend/sdl/PixelGeometry.h"

namespace dh {

// A raster to copy from: straight-alpha 0xAARRGGBB rows of `width` pixels.
struct PixelSource {
    const std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // every pixel's alpha is 255
    // Optional: per row, its pixels that show lie in first | (one past the last) << 16.
    const std::uint32_t* rows = nullptr;
};

// A triangle corner: target pixels (the centre of pixel (x, y) is at x + 0.5, y + 0.5) and
// texture coordinates 0..1 over the source.
struct CanvasVertex {
    float x = 0, y = 0, u = 0, v = 0;
    bool operator==(const CanvasVertex&) const = default;
};

class PixelCanvas {
public:
    // `pitch` is the row length in pixels.
    PixelCanvas(std::uint32_t* pixels, int width, int height, int pitch);

    // Drawing touches only this part of the target (the whole target by default).
    void SetClip(const PixelRect& clip);
    const PixelRect& Clip() const { return clip_; }
    PixelRect Bounds() const { return {0, 0, width_, height_}; }

    void Fill(const PixelRect& rect, PixelColor color);
    // Copies the part of `src` whose top-left is (sx, sy) onto `dst`, pixel for pixel, each
    // source channel scaled by the tint's.
    void Copy(const PixelSource& src, int sx, int sy, const PixelRect& dst, PixelColor tint);
    // Stretches the part (sx, sy, sw, sh) of `src` (source pixels) over `dst`, bilinear.
    void Stretch(const PixelSource& src, float sx, float sy, float sw, float sh, const PixelRect& dst,
                 PixelColor tint);
    // A list of triangles (three corners each), textured from `src` when it has pixels, every
    // pixel scaled by `color`. A pixel belongs to a triangle when its centre is inside; one on
    // an edge shared by two triangles belongs to exactly one of them.
    void Triangles(const CanvasVertex* corners, std::size_t count, const PixelSource* src, PixelColor color);
    // A round dot of `radius` pixels with a soft rim, in `color`.
    void Dot(float cx, float cy, float radius, PixelColor color);
    // The pixels a dot may touch.
    static PixelRect DotBounds(float cx, float cy, float radius);

private:
    std::uint32_t* Row(int y) { return pixels_ + std::size_t(y) * std::size_t(pitch_); }

    std::uint32_t* pixels_;
    int width_, height_, pitch_;
    PixelRect clip_;
};

}  // namespace dh
