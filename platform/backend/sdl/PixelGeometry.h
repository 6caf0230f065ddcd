#pragma once
// Value types of the software target's drawing: a rectangle of whole pixels (half-open, so an
// empty one has x1 <= x0 or y1 <= y0) and an 8-bit colour.
#include <algorithm>
#include <cstdint>

namespace dh {

struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    constexpr bool Empty() const { return x1 <= x0 || y1 <= y0; }
    constexpr int Width() const { return x1 - x0; }
    constexpr int Height() const { return y1 - y0; }
    constexpr long long Area() const { return Empty() ? 0 : (long long)(x1 - x0) * (y1 - y0); }
    constexpr PixelRect Intersect(const PixelRect& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    constexpr PixelRect Union(const PixelRect& o) const {
        if (Empty())
            return o;
        if (o.Empty())
            return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    constexpr bool Overlaps(const PixelRect& o) const { return !Intersect(o).Empty(); }
    constexpr bool Contains(const PixelRect& o) const {
        return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1;
    }
    constexpr bool operator==(const PixelRect&) const = default;
};

struct PixelColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr bool Plain() const { return r == 255 && g == 255 && b == 255 && a == 255; }
    constexpr bool operator==(const PixelColor&) const = default;
};

}  // namespace dh
