/*
 * Float vectors and colours whose arithmetic works component by component and returns new values,
 * plus a parser that turns hex text into a colour. Equality compares every component exactly, so
 * results that differ only by rounding are unequal.
 */
#pragma once
// Small value types shared by the whole runtime: positions, sizes and colours.
#include <cmath>

namespace dh {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 Scaled(Vec3 o) const { return {x * o.x, y * o.y, z * o.z}; }
    // Not constexpr like its neighbours because it calls std::sqrt; (3, 4, 0) gives 5.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr bool operator==(const Vec3&) const = default;
};

// Linear RGBA colour, each channel 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    // Tints channel by channel, alpha included: white leaves the other colour unchanged, and
    // nothing is clamped to 1.
    constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr bool operator==(const Color&) const = default;
    // "#rrggbb" or "#rrggbbaa"; returns false and leaves `out` alone on a malformed text.
    static bool FromHex(const char* text, Color& out);
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
};

inline bool Color::FromHex(const char* text, Color& out) {
    if (!text || text[0] != '#')
        return false;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    // Counting stops at 9, one past the longest accepted length, so an overlong text is turned
    // down without being read to its end.
    int len = 0;
    while (text[1 + len] && len < 9)
        ++len;
    if (len != 6 && len != 8)
        return false;
    // Alpha starts at 1, so six digits give an opaque colour. Channels collect here first because
    // a bad digit may turn up as late as the last pair.
    float ch[4] = {0, 0, 0, 1};
    for (int i = 0; i < len / 2; ++i) {
        int hi = nibble(text[1 + 2 * i]), lo = nibble(text[2 + 2 * i]);
        if (hi < 0 || lo < 0)
            return false;
        // For "#ff8000" the second pair is 8 * 16 + 0 = 128, giving about 0.502.
        ch[i] = float(hi * 16 + lo) / 255.0f;
    }
    out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
}

}  // namespace dh
