#pragma once
// Value types of the UI's plane geometry: an axis-aligned rectangle in canvas pixels and the
// affine map that takes a widget's own coordinates to its parent's or to the canvas (y down).
#include <cmath>

#include "platform/core/Vec.h"

namespace dh {

struct UiRect {
    float x = 0, y = 0, w = 0, h = 0;
    constexpr UiRect() = default;
    constexpr UiRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
    constexpr bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    constexpr Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const UiRect&) const = default;
};

// Maps p to (a·x + c·y + tx, b·x + d·y + ty).
struct UiAffine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // (this * o)(p) == this(o(p))
    constexpr UiAffine operator*(const UiAffine& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    constexpr float Determinant() const { return a * d - b * c; }
    // The inverse map; a degenerate map (a widget scaled to 0) inverts to one that sends
    // everything far away, so that nothing hits it.
    UiAffine Inverse() const {
        float det = Determinant();
        if (std::fabs(det) < 1e-12f)
            return {0, 0, 0, 0, -1e30f, -1e30f};
        float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
    static constexpr UiAffine Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static constexpr UiAffine Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    // Counter-clockwise as seen on screen (y grows downwards).
    static UiAffine Rotate(float degrees) {
        float r = degrees * 3.14159265358979f / 180.0f;
        float cs = std::cos(r), sn = std::sin(r);
        return {cs, -sn, sn, cs, 0, 0};
    }
    // Axis-aligned bounds of the rectangle (0,0)-(size) after mapping.
    UiRect Bounds(Vec2 size) const {
        Vec2 p[4] = {Apply({0, 0}), Apply({size.x, 0}), Apply({size.x, size.y}), Apply({0, size.y})};
        float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
        for (const Vec2& q : p) {
            minX = std::fmin(minX, q.x), maxX = std::fmax(maxX, q.x);
            minY = std::fmin(minY, q.y), maxY = std::fmax(maxY, q.y);
        }
        return {minX, minY, maxX - minX, maxY - minY};
    }
};

}  // namespace dh
