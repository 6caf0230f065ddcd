#pragma once
// One frame's drawing as a list of simple commands in drawing order, built before anything is
// drawn: each command says what it draws (a rectangle, a copy of a raster, triangles, a dot),
// through which clip, with which colour, and the pixels it may touch. Two lists can then be
// compared command by command — the same command on the same raster draws the same pixels — to
// find the parts of the screen that changed between two frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/backend/sdl/PixelCanvas.h"
#include "platform/backend/sdl/PixelGeometry.h"

struct SDL_Texture;

namespace dh {

// Where a command's pixels come from: a raster's pixels for the software target, a texture
// for a renderer. `serial` names the content: the same serial is always the same pixels.
struct DrawSource {
    const std::uint32_t* pixels = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;
    PixelRect inner;                      // where every pixel of it is opaque
    PixelRect visible;                    // round every pixel that shows; empty: not known, take it all
    const std::uint32_t* rows = nullptr;  // see PixelSource
    std::uint64_t serial = 0;

    PixelSource Pixels() const { return {pixels, width, height, opaque, rows}; }
};

enum class DrawKind : std::uint8_t {
    Fill,       // `dst` in `color`
    Copy,       // the source's part at (sx, sy) onto `dst`, pixel for pixel, tinted by `color`
    Stretch,    // the source's part (sx, sy, sw, sh) stretched over `dst`, tinted
    Triangles,  // `count` corners from `first`, textured when there is a source, times `color`
    Dot,        // a soft dot around (cx, cy) of `radius`, in `color`
};

struct DrawCommand {
    DrawKind kind = DrawKind::Fill;
    PixelColor color;
    PixelRect clip;    // scroll views and the viewport
    PixelRect dst;     // Fill, Copy, Stretch; the square of a Dot
    PixelRect bounds;  // every pixel the command may change (inside the clip)
    float sx = 0, sy = 0, sw = 0, sh = 0;
    float cx = 0, cy = 0, radius = 0;
    std::uint32_t first = 0, count = 0;
    DrawSource source;
    std::uint64_t hash = 0;  // of everything above that decides the pixels

    // Every pixel of `bounds` ends up fully covered by this command alone.
    bool Opaque() const;
    // The part of `bounds` that this command alone covers fully (hiding what is beneath).
    PixelRect Cover() const;
};

class DrawList {
public:
    void Clear();
    // Sets the target's size (also a part of what the list draws).
    void SetTarget(int width, int height);
    int TargetWidth() const { return width_; }
    int TargetHeight() const { return height_; }

    // Each adds a command unless it can draw nothing (an empty or clipped-away area, no
    // colour); `clip` is already inside the target.
    void Fill(const PixelRect& clip, const PixelRect& dst, PixelColor color);
    void Copy(const PixelRect& clip, const DrawSource& source, int sx, int sy, const PixelRect& dst,
              PixelColor tint);
    void Stretch(const PixelRect& clip, const DrawSource& source, float sx, float sy, float sw, float sh,
                 const PixelRect& dst, PixelColor tint);
    // Corners in target pixels; no source: plain triangles.
    void Triangles(const PixelRect& clip, const DrawSource* source, const CanvasVertex* corners,
                   std::size_t count, PixelColor color);
    void Dot(const PixelRect& clip, float cx, float cy, float radius, PixelColor color);

    const std::vector<DrawCommand>& Commands() const { return commands_; }
    const CanvasVertex* Corners(const DrawCommand& c) const { return corners_.data() + c.first; }
    // The pixels that triangles with these corners may touch (before any clip).
    static PixelRect CornerBounds(const CanvasVertex* corners, std::size_t count);
    // Whether two commands (of this list and of `other`) draw the same pixels.
    bool Same(const DrawCommand& mine, const DrawList& other, const DrawCommand& theirs) const;
    // Whether the whole list draws what `other` draws: same target, same commands in order.
    bool SameAs(const DrawList& other) const;

    void Swap(DrawList& other) noexcept;

private:
    void Push(DrawCommand& c);

    std::vector<DrawCommand> commands_;
    std::vector<CanvasVertex> corners_;
    int width_ = 0, height_ = 0;
};

}  // namespace dh
