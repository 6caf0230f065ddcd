/*
 * Records a frame's drawing calls as commands that can be compared with those of another frame.
 * Each recording call fills in a DrawCommand and passes it to Push(), which clips it, drops it
 * when nothing would show, hashes it and appends it. Triangle corners lie in one array shared by
 * the whole list, and a command holds only its range there, so it can be read only together with
 * the list that recorded it. Same() and SameAs() use the hash as a quick rejection before
 * comparing the fields.
 */
#include "platform/backend/sdl/DrawList.h"

#include <algorithm>
#include <cmath>
#include "platform/core/BitCast.h"

namespace dh {

namespace {

// A 64-bit mix of the words fed to it, for telling commands apart quickly; equal commands
// always hash alike, and Same() settles the rare collision.
struct Hasher {
    std::uint64_t h = 0x9E3779B97F4A7C15ull;
    // Each word is folded into the running state, so the order of the calls counts as well as the
    // values.
    void Add(std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // Hashes the bit pattern, so 0.0 and -0.0 differ here just as they do in Bits().
    void Add(float f) { Add(std::uint64_t(std::bit_cast<std::uint32_t>(f))); }
    void Add(const PixelRect& r) {
        // The cast to 32 bits comes first, or a negative y0 would sign-extend over the half that
        // holds x0.
        Add((std::uint64_t(std::uint32_t(r.x0)) << 32) | std::uint32_t(r.y0));
        Add((std::uint64_t(std::uint32_t(r.x1)) << 32) | std::uint32_t(r.y1));
    }
};

// Unlike ==, this finds a NaN equal to itself and tells 0.0 from -0.0, in step with the hash.
bool Bits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

}  // namespace

// Triangles and dots never count, as they need not fill their bounds.
bool DrawCommand::Opaque() const {
    switch (kind) {
        case DrawKind::Fill:
            return color.a == 255;
        case DrawKind::Copy:
        case DrawKind::Stretch:
            return source.opaque && source.pixels && color.a == 255;
        default:
            return false;
    }
}

PixelRect DrawCommand::Cover() const {
    if (Opaque())
        return bounds;
    // A picture that is not opaque throughout still covers its inner part, moved from source to
    // target coordinates. With dst.x0 100, sx 10 and inner from 12 to 40, ox is 90 and the cover
    // runs from 102 to 130, cut to bounds.
    if (kind == DrawKind::Copy && source.pixels && color.a == 255) {
        int ox = dst.x0 - int(sx), oy = dst.y0 - int(sy);
        return PixelRect{source.inner.x0 + ox, source.inner.y0 + oy, source.inner.x1 + ox,
                         source.inner.y1 + oy}
            .Intersect(bounds);
    }
    return {};
}

void DrawList::Clear() {
    commands_.clear();
    corners_.clear();
}

// Recorded commands stay as they are, but lists of different sizes never compare as the same.
void DrawList::SetTarget(int width, int height) {
    width_ = width;
    height_ = height;
}

// Both arrays must change hands together, because the commands index into the corners.
void DrawList::Swap(DrawList& other) noexcept {
    commands_.swap(other.commands_);
    corners_.swap(other.corners_);
    std::swap(width_, other.width_);
    std::swap(height_, other.height_);
}

// Changes c in place. Its corners must already be in corners_, since they are hashed from there; a
// dropped command leaves the list untouched.
void DrawList::Push(DrawCommand& c) {
    c.bounds = c.bounds.Intersect(c.clip);
    if (c.bounds.Empty() || c.color.a == 0)
        return;
    Hasher h;
    h.Add(std::uint64_t(c.kind) | (std::uint64_t(c.color.r) << 8) | (std::uint64_t(c.color.g) << 16) |
          (std::uint64_t(c.color.b) << 24) | (std::uint64_t(c.color.a) << 32) |
          (std::uint64_t(c.source.opaque) << 40));
    h.Add(c.clip);
    h.Add(c.dst);
    h.Add(c.bounds);
    for (float f : {c.sx, c.sy, c.sw, c.sh, c.cx, c.cy, c.radius})
        h.Add(f);
    // The serial stands for the picture's pixels, which are neither hashed nor compared: changed
    // pixels under an unchanged serial go unnoticed.
    h.Add(c.source.serial);
    h.Add((std::uint64_t(std::uint32_t(c.source.width)) << 32) | std::uint32_t(c.source.height));
    // c.first is left out, so the same triangles stored at another offset hash alike.
    h.Add(std::uint64_t(c.count));
    for (std::uint32_t i = 0; i < c.count; ++i) {
        const CanvasVertex& v = corners_[c.first + i];
        for (float f : {v.x, v.y, v.u, v.v})
            h.Add(f);
    }
    c.hash = h.h;
    commands_.push_back(c);
}

void DrawList::Fill(const PixelRect& clip, const PixelRect& dst, PixelColor color) {
    DrawCommand c;
    c.kind = DrawKind::Fill;
    c.clip = clip;
    c.dst = dst;
    c.bounds = dst;
    c.color = color;
    Push(c);
}

void DrawList::Copy(const PixelRect& clip, const DrawSource& source, int sx, int sy, const PixelRect& dst,
                    PixelColor tint) {
    DrawCommand c;
    c.kind = DrawKind::Copy;
    c.clip = clip;
    c.dst = dst;
    // Only where the source has pixels that show.
    PixelRect shows = source.visible.Empty() && !source.rows ? PixelRect{0, 0, source.width, source.height}
                                                             : source.visible;
    // With dst.x0 50, sx 8 and visible columns 10 to 20, the bounds run from 52 to 62.
    c.bounds = dst.Intersect(
        {dst.x0 - sx + shows.x0, dst.y0 - sy + shows.y0, dst.x0 - sx + shows.x1, dst.y0 - sy + shows.y1});
    c.sx = float(sx);
    c.sy = float(sy);
    c.sw = float(dst.Width());
    c.sh = float(dst.Height());
    c.source = source;
    c.color = tint;
    Push(c);
}

void DrawList::Stretch(const PixelRect& clip, const DrawSource& source, float sx, float sy, float sw,
                       float sh, const PixelRect& dst, PixelColor tint) {
    // Written as a negation so that NaN is turned away too.
    if (!(sw > 0) || !(sh > 0))
        return;
    DrawCommand c;
    c.kind = DrawKind::Stretch;
    c.clip = clip;
    c.dst = dst;
    c.bounds = dst;
    c.sx = sx;
    c.sy = sy;
    c.sw = sw;
    c.sh = sh;
    c.source = source;
    c.color = tint;
    Push(c);
}

void DrawList::Triangles(const PixelRect& clip, const DrawSource* source, const CanvasVertex* corners,
                         std::size_t count, PixelColor color) {
    // Leftover corners that make no whole triangle are dropped: 7 become 6.
    count -= count % 3;
    if (count == 0)
        return;
    DrawCommand c;
    c.kind = DrawKind::Triangles;
    c.clip = clip;
    c.bounds = CornerBounds(corners, count);
    if (c.bounds.Empty())
        return;
    if (source)
        c.source = *source;
    c.color = color;
    c.first = std::uint32_t(corners_.size());
    c.count = std::uint32_t(count);
    // Stored before Push(), which reads them for the hash. The input must not point into corners_
    // itself, as the insertion may move that array.
    corners_.insert(corners_.end(), corners, corners + count);
    std::size_t before = commands_.size();
    Push(c);
    // Push() dropped the command, so its corners are taken off again.
    if (commands_.size() == before)
        corners_.resize(c.first);
}

PixelRect DrawList::CornerBounds(const CanvasVertex* corners, std::size_t count) {
    if (count == 0)
        return {};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (std::size_t i = 0; i < count; ++i) {
        minX = std::min(minX, corners[i].x), maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y), maxY = std::max(maxY, corners[i].y);
    }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY))
        return {};
    // A pixel is drawn when its centre is inside, so this holds every one (kept to a sane range
    // before turning into integers).
    auto edge = [](float v) { return int(std::clamp(v, -1e8f, 1e8f)); };
    // One pixel of margin on each side: x from 2.3 to 7.6 gives 1 to 9.
    return {edge(std::floor(minX)) - 1, edge(std::floor(minY)) - 1, edge(std::ceil(maxX)) + 1,
            edge(std::ceil(maxY)) + 1};
}

void DrawList::Dot(const PixelRect& clip, float cx, float cy, float radius, PixelColor color) {
    if (!(radius > 0) || !std::isfinite(cx) || !std::isfinite(cy) || radius > 1e6f || std::fabs(cx) > 1e8f ||
        std::fabs(cy) > 1e8f)
        return;
    DrawCommand c;
    c.kind = DrawKind::Dot;
    c.clip = clip;
    c.dst = PixelCanvas::DotBounds(cx, cy, radius);
    c.bounds = c.dst;
    c.cx = cx;
    c.cy = cy;
    c.radius = radius;
    c.color = color;
    Push(c);
}

// Command a must belong to this list and b to other, because each one's corners are looked up in
// its own list.
bool DrawList::Same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const {
    if (a.hash != b.hash || a.kind != b.kind || !(a.color == b.color) || !(a.clip == b.clip) ||
        !(a.dst == b.dst) || !(a.bounds == b.bounds) || a.source.serial != b.source.serial ||
        a.source.width != b.source.width || a.source.height != b.source.height ||
        a.source.opaque != b.source.opaque || a.count != b.count)
        return false;
    if (!Bits(a.sx, b.sx) || !Bits(a.sy, b.sy) || !Bits(a.sw, b.sw) || !Bits(a.sh, b.sh) ||
        !Bits(a.cx, b.cx) || !Bits(a.cy, b.cy) || !Bits(a.radius, b.radius))
        return false;
    const CanvasVertex* va = Corners(a);
    const CanvasVertex* vb = other.Corners(b);
    for (std::uint32_t i = 0; i < a.count; ++i) {
        if (!Bits(va[i].x, vb[i].x) || !Bits(va[i].y, vb[i].y) || !Bits(va[i].u, vb[i].u) ||
            !Bits(va[i].v, vb[i].v))
            return false;
    }
    return true;
}

// Compares position by position, so the same commands in another order differ. Two empty lists
// give false.
bool DrawList::SameAs(const DrawList& other) const {
    if (width_ != other.width_ || height_ != other.height_ || commands_.size() != other.commands_.size() ||
        commands_.empty())
        return false;
    for (std::size_t i = 0; i < commands_.size(); ++i) {
        if (!Same(commands_[i], other, other.commands_[i]))
            return false;
    }
    return true;
}

}  // namespace dh
