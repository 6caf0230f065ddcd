#include "platform/backend/sdl/PixelCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Row loops get an AVX2 copy on x86-64, chosen at start; other targets have one version.
#if defined(__x86_64__)
#define DH_WIDE_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define DH_WIDE_CLONES
#endif

namespace dh {

namespace {

using U32 = std::uint32_t;

// x / 255 rounded to the nearest, exact for every 0 <= x <= 255 · 255 + 255.
constexpr U32 Div255(U32 x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// The same for red and blue side by side in two 16-bit lanes of one word.
constexpr U32 Div255Lanes(U32 rb) {
    rb += 0x00800080u;
    return ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// The blending loops run over whole rows and are built twice (wide vectors where the processor
// has them); branch-free so that they vectorise.
DH_WIDE_CLONES void BlendColourRow(U32* __restrict row, int n, U32 keep, U32 addRB, U32 addG) {
    for (int x = 0; x < n; ++x) {
        U32 p = row[x];
        U32 rb = Div255Lanes((p & 0x00FF00FFu) * keep + addRB);
        U32 g = Div255(((p >> 8) & 0xFFu) * keep + addG) & 0xFFu;
        row[x] = 0xFF000000u | rb | (g << 8);
    }
}

DH_WIDE_CLONES void BlendPixelsRow(U32* __restrict out, const U32* __restrict in, int n) {
    for (int x = 0; x < n; ++x) {
        U32 s = in[x], d = out[x];
        U32 a = s >> 24, keep = 255 - a;
        U32 rb = Div255Lanes((s & 0x00FF00FFu) * a + (d & 0x00FF00FFu) * keep);
        U32 g = Div255(((s >> 8) & 0xFFu) * a + ((d >> 8) & 0xFFu) * keep) & 0xFFu;
        out[x] = 0xFF000000u | rb | (g << 8);
    }
}

DH_WIDE_CLONES void BlendTintedRow(U32* __restrict out, const U32* __restrict in, int n, U32 tr, U32 tg,
                                   U32 tb, U32 ta) {
    for (int x = 0; x < n; ++x) {
        U32 s = in[x], d = out[x];
        U32 a = Div255((s >> 24) * ta), keep = 255 - a;
        U32 r = Div255(((s >> 16) & 0xFFu) * tr), g = Div255(((s >> 8) & 0xFFu) * tg),
            b = Div255((s & 0xFFu) * tb);
        U32 outR = Div255(r * a + ((d >> 16) & 0xFFu) * keep);
        U32 outG = Div255(g * a + ((d >> 8) & 0xFFu) * keep);
        U32 outB = Div255(b * a + (d & 0xFFu) * keep);
        out[x] = 0xFF000000u | (outR << 16) | (outG << 8) | outB;
    }
}

// One pixel: a premultiplied colour (channels already times alpha, 0..255) over `d`.
inline U32 OverPremultiplied(U32 d, U32 r, U32 g, U32 b, U32 a) {
    U32 keep = 255 - a;
    U32 outR = std::min<U32>(255, r + Div255(((d >> 16) & 0xFFu) * keep));
    U32 outG = std::min<U32>(255, g + Div255(((d >> 8) & 0xFFu) * keep));
    U32 outB = std::min<U32>(255, b + Div255((d & 0xFFu) * keep));
    return 0xFF000000u | (outR << 16) | (outG << 8) | outB;
}

// Bilinear sample of a straight-alpha raster at (fx, fy) in texel units (texel centres on whole
// numbers), clamped to the texels [lo, hi]; the result is premultiplied, channels 0..255.
struct Premultiplied {
    U32 r, g, b, a;
};
[[gnu::always_inline]] inline Premultiplied Sample(const PixelSource& src, float fx, float fy, int loX,
                                                   int hiX, int loY, int hiY) {
    int x0, y0, x1, y1;
    U32 wx, wy;
    if (fx >= float(loX) && fy >= float(loY) && fx < float(hiX) && fy < float(hiY)) {
        // Inside (the usual case): truncation is the floor and both neighbours exist.
        x0 = int(fx), y0 = int(fy);
        wx = U32(int((fx - float(x0)) * 256.0f));
        wy = U32(int((fy - float(y0)) * 256.0f));
        x1 = x0 + 1, y1 = y0 + 1;
    } else {
        float flx = std::floor(fx), fly = std::floor(fy);
        x0 = int(flx), y0 = int(fly);
        wx = U32(std::clamp(int((fx - flx) * 256.0f), 0, 256));
        wy = U32(std::clamp(int((fy - fly) * 256.0f), 0, 256));
        x1 = std::clamp(x0 + 1, loX, hiX), y1 = std::clamp(y0 + 1, loY, hiY);
        x0 = std::clamp(x0, loX, hiX), y0 = std::clamp(y0, loY, hiY);
    }
    const U32* row0 = src.pixels + std::size_t(y0) * std::size_t(src.width);
    const U32* row1 = src.pixels + std::size_t(y1) * std::size_t(src.width);
    U32 p[4] = {row0[x0], row0[x1], row1[x0], row1[x1]};
    if (((p[0] | p[1] | p[2] | p[3]) >> 24) == 0)
        return {0, 0, 0, 0};
    U32 w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    if ((p[0] & p[1] & p[2] & p[3]) >> 24 == 0xFFu) {
        // All four opaque (most of a picture): nothing to premultiply.
        U32 r = 0, g = 0, b = 0;
        for (int i = 0; i < 4; ++i) {
            r += ((p[i] >> 16) & 0xFFu) * w[i];
            g += ((p[i] >> 8) & 0xFFu) * w[i];
            b += (p[i] & 0xFFu) * w[i];
        }
        return {(r + 32768) >> 16, (g + 32768) >> 16, (b + 32768) >> 16, 255};
    }
    U32 r = 0, g = 0, b = 0, a = 0;
    for (int i = 0; i < 4; ++i) {
        U32 pa = p[i] >> 24;
        a += pa * w[i];
        r += Div255(((p[i] >> 16) & 0xFFu) * pa) * w[i];
        g += Div255(((p[i] >> 8) & 0xFFu) * pa) * w[i];
        b += Div255((p[i] & 0xFFu) * pa) * w[i];
    }
    return {(r + 32768) >> 16, (g + 32768) >> 16, (b + 32768) >> 16, (a + 32768) >> 16};
}

// A premultiplied sample scaled by a straight tint, put over `d`.
inline U32 OverTinted(U32 d, Premultiplied s, PixelColor t) {
    U32 r = Div255(Div255(s.r * t.r) * t.a), g = Div255(Div255(s.g * t.g) * t.a),
        b = Div255(Div255(s.b * t.b) * t.a), a = Div255(s.a * t.a);
    return OverPremultiplied(d, r, g, b, a);
}

// Corners kept to 1/256 of a pixel; edge functions are then exact integers, which fit in 64
// bits while corners stay within kFar pixels.
constexpr int kSub = 256;
constexpr float kFar = 4.0e6f;

struct FixedPoint {
    long long x, y;
};

FixedPoint ToFixed(const CanvasVertex& v) {
    return {std::llround(double(v.x) * kSub), std::llround(double(v.y) * kSub)};
}

// Twice the signed area of (a, b, p): which side of a→b the point p is on.
inline long long Edge(FixedPoint a, FixedPoint b, long long px, long long py) {
    return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Of the two triangles sharing an edge, the one that sees it running this way owns the pixels
// exactly on it (the edge runs the other way round in the other one).
inline bool OwnsEdge(FixedPoint a, FixedPoint b) {
    long long dx = b.x - a.x, dy = b.y - a.y;
    return dy > 0 || (dy == 0 && dx < 0);
}

}  // namespace

PixelCanvas::PixelCanvas(std::uint32_t* pixels, int width, int height, int pitch)
    : pixels_(pixels), width_(width), height_(height), pitch_(pitch), clip_{0, 0, width, height} {}

void PixelCanvas::SetClip(const PixelRect& clip) {
    clip_ = clip.Intersect(Bounds());
}

void PixelCanvas::Fill(const PixelRect& rect, PixelColor c) {
    PixelRect r = rect.Intersect(clip_);
    if (r.Empty() || c.a == 0)
        return;
    if (c.a == 255) {
        U32 value = 0xFF000000u | (U32(c.r) << 16) | (U32(c.g) << 8) | U32(c.b);
        for (int y = r.y0; y < r.y1; ++y)
            std::fill(Row(y) + r.x0, Row(y) + r.x1, value);
        return;
    }
    const U32 keep = 255u - c.a;
    const U32 addRB = ((U32(c.r) * c.a) << 16) | (U32(c.b) * c.a), addG = U32(c.g) * c.a;
    for (int y = r.y0; y < r.y1; ++y)
        BlendColourRow(Row(y) + r.x0, r.Width(), keep, addRB, addG);
}

void PixelCanvas::Copy(const PixelSource& src, int sx, int sy, const PixelRect& dst, PixelColor tint) {
    PixelRect r = dst.Intersect(clip_);
    // Never read outside the source.
    r = r.Intersect({dst.x0 - sx, dst.y0 - sy, dst.x0 - sx + src.width, dst.y0 - sy + src.height});
    if (r.Empty() || !src.pixels || tint.a == 0)
        return;
    int ox = sx + (r.x0 - dst.x0), oy = sy + (r.y0 - dst.y0);
    bool plain = tint.Plain();
    for (int y = r.y0; y < r.y1; ++y) {
        int row = oy + y - r.y0, from = ox, to = ox + r.Width();
        if (src.rows && !src.opaque) {
            // Fully transparent pixels would leave the target as it is: skip them.
            from = std::max<int>(from, int(src.rows[row] & 0xFFFFu));
            to = std::min<int>(to, int(src.rows[row] >> 16));
            if (from >= to)
                continue;
        }
        const U32* in = src.pixels + std::size_t(row) * std::size_t(src.width) + std::size_t(from);
        U32* out = Row(y) + (r.x0 + from - ox);
        int n = to - from;
        if (plain && src.opaque)
            std::memcpy(out, in, std::size_t(n) * 4);
        else if (plain)
            BlendPixelsRow(out, in, n);
        else
            BlendTintedRow(out, in, n, tint.r, tint.g, tint.b, tint.a);
    }
}

void PixelCanvas::Stretch(const PixelSource& src, float sx, float sy, float sw, float sh,
                          const PixelRect& dst, PixelColor tint) {
    PixelRect r = dst.Intersect(clip_);
    if (r.Empty() || !src.pixels || src.width <= 0 || src.height <= 0 || tint.a == 0 || sw <= 0 || sh <= 0)
        return;
    int loX = std::clamp(int(std::floor(sx)), 0, src.width - 1);
    int hiX = std::clamp(int(std::ceil(sx + sw)) - 1, loX, src.width - 1);
    int loY = std::clamp(int(std::floor(sy)), 0, src.height - 1);
    int hiY = std::clamp(int(std::ceil(sy + sh)) - 1, loY, src.height - 1);
    float kx = sw / float(dst.Width()), ky = sh / float(dst.Height());
    for (int y = r.y0; y < r.y1; ++y) {
        float fy = sy + (float(y - dst.y0) + 0.5f) * ky - 0.5f;
        U32* out = Row(y);
        for (int x = r.x0; x < r.x1; ++x) {
            float fx = sx + (float(x - dst.x0) + 0.5f) * kx - 0.5f;
            out[x] = OverTinted(out[x], Sample(src, fx, fy, loX, hiX, loY, hiY), tint);
        }
    }
}

void PixelCanvas::Triangles(const CanvasVertex* corners, std::size_t count, const PixelSource* src,
                            PixelColor color) {
    if (color.a == 0)
        return;
    bool textured = src && src->pixels && src->width > 0 && src->height > 0;
    const U32 keep = 255u - color.a;
    const U32 addR = U32(color.r) * color.a, addG = U32(color.g) * color.a, addB = U32(color.b) * color.a;
    for (std::size_t t = 0; t + 2 < count; t += 3) {
        const CanvasVertex* v[3] = {&corners[t], &corners[t + 1], &corners[t + 2]};
        // Thousands of screens away a corner would overflow the edge functions: such a
        // triangle is not drawn.
        bool sane = true;
        for (const CanvasVertex* c : v)
            sane &= std::fabs(c->x) < kFar && std::fabs(c->y) < kFar;
        if (!sane)
            continue;
        FixedPoint p[3] = {ToFixed(*v[0]), ToFixed(*v[1]), ToFixed(*v[2])};
        long long area = Edge(p[0], p[1], p[2].x, p[2].y);
        if (area == 0)
            continue;
        if (area < 0) {
            std::swap(p[1], p[2]);
            std::swap(v[1], v[2]);
            area = -area;
        }
        long long minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
        long long minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
        // Pixels whose centres can be inside.
        PixelRect box{int(std::clamp<long long>((minX - kSub / 2) / kSub - 1, -1, width_)),
                      int(std::clamp<long long>((minY - kSub / 2) / kSub - 1, -1, height_)),
                      int(std::clamp<long long>((maxX + kSub / 2) / kSub + 1, -1, width_)),
                      int(std::clamp<long long>((maxY + kSub / 2) / kSub + 1, -1, height_))};
        box = box.Intersect(clip_);
        if (box.Empty())
            continue;
        // Edge i is the one facing corner i.
        FixedPoint ea[3] = {p[1], p[2], p[0]}, eb[3] = {p[2], p[0], p[1]};
        long long bias[3], stepX[3];
        for (int i = 0; i < 3; ++i) {
            bias[i] = OwnsEdge(ea[i], eb[i]) ? 0 : -1;
            stepX[i] = -(eb[i].y - ea[i].y) * kSub;
        }
        double invArea = 1.0 / double(area);
        float tw = textured ? float(src->width) : 0, th = textured ? float(src->height) : 0;
        const bool plain = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        for (int y = box.y0; y < box.y1; ++y) {
            long long py = (long long)y * kSub + kSub / 2, px = (long long)box.x0 * kSub + kSub / 2;
            // The span of the row inside all three edges, worked out from the edge functions
            // (exact integers): the same pixels a test of each one would give.
            long long w[3];
            int from = box.x0, to = box.x1;
            for (int i = 0; i < 3; ++i) {
                w[i] = Edge(ea[i], eb[i], px, py);
                long long need = -bias[i] - w[i];  // inside where w + stepX·n >= -bias
                if (stepX[i] > 0) {
                    long long n = need <= 0 ? 0 : (need + stepX[i] - 1) / stepX[i];
                    from = int(std::max<long long>(from, box.x0 + n));
                } else if (stepX[i] < 0) {
                    if (need > 0) {
                        to = from;
                        break;
                    }
                    long long n = (-need) / (-stepX[i]);  // last n with w + stepX·n >= -bias
                    to = int(std::min<long long>(to, box.x0 + n + 1));
                } else if (need > 0) {
                    to = from;
                    break;
                }
            }
            if (from >= to)
                continue;
            U32* out = Row(y);
            if (!textured) {
                BlendColourRow(out + from, to - from, keep, (addR << 16) | addB, addG);
                continue;
            }
            for (int i = 0; i < 3; ++i)
                w[i] += stepX[i] * (from - box.x0);
            // Along a row the texture position moves by a fixed step: work it out once.
            double l0 = double(w[0]) * invArea, l1 = double(w[1]) * invArea, l2 = double(w[2]) * invArea;
            double u = (l0 * v[0]->u + l1 * v[1]->u + l2 * v[2]->u) * tw - 0.5;
            double vv = (l0 * v[0]->v + l1 * v[1]->v + l2 * v[2]->v) * th - 0.5;
            const double du =
                (double(stepX[0]) * v[0]->u + double(stepX[1]) * v[1]->u + double(stepX[2]) * v[2]->u) *
                invArea * tw;
            const double dv =
                (double(stepX[0]) * v[0]->v + double(stepX[1]) * v[1]->v + double(stepX[2]) * v[2]->v) *
                invArea * th;
            for (int x = from; x < to; ++x, u += du, vv += dv) {
                Premultiplied sample =
                    Sample(*src, float(u), float(vv), 0, src->width - 1, 0, src->height - 1);
                if (sample.a == 0 && sample.r == 0 && sample.g == 0 && sample.b == 0)
                    continue;  // a clear part of the picture changes nothing
                if (sample.a == 255 && plain)
                    out[x] = 0xFF000000u | (sample.r << 16) | (sample.g << 8) | sample.b;
                else
                    out[x] = OverTinted(out[x], sample, color);
            }
        }
    }
}

PixelRect PixelCanvas::DotBounds(float cx, float cy, float radius) {
    return {int(std::floor(cx - radius)), int(std::floor(cy - radius)), int(std::ceil(cx + radius)) + 1,
            int(std::ceil(cy + radius)) + 1};
}

void PixelCanvas::Dot(float cx, float cy, float radius, PixelColor c) {
    PixelRect r = DotBounds(cx, cy, radius).Intersect(clip_);
    if (r.Empty() || c.a == 0 || !(radius > 0))
        return;
    const float inv = 1.0f / radius, ca = float(c.a);
    const U32 cr = c.r, cg = c.g, cb = c.b;
    for (int y = r.y0; y < r.y1; ++y) {
        float dy = (float(y) + 0.5f - cy) * inv;
        if (dy * dy >= 1)
            continue;
        // Only where the dot shows; a pixel left out would have been blended with alpha 0,
        // which leaves it as it is.
        float half = std::sqrt(1 - dy * dy) * radius;
        int from = std::max(r.x0, int(std::floor(cx - half - 0.5f))),
            to = std::min(r.x1, int(std::ceil(cx + half + 0.5f)));
        U32* out = Row(y);
        for (int x = from; x < to; ++x) {
            float dx = (float(x) + 0.5f - cx) * inv;
            // A solid core with a soft rim: full inside 55 % of the radius, smooth to nothing.
            float t = std::clamp((1.0f - std::sqrt(dx * dx + dy * dy)) / 0.45f, 0.0f, 1.0f);
            U32 a = U32(t * t * (3 - 2 * t) * ca + 0.5f), keep = 255 - a;
            U32 d = out[x];
            U32 outR = Div255(cr * a + ((d >> 16) & 0xFFu) * keep);
            U32 outG = Div255(cg * a + ((d >> 8) & 0xFFu) * keep);
            U32 outB = Div255(cb * a + (d & 0xFFu) * keep);
            out[x] = 0xFF000000u | (outR << 16) | (outG << 8) | outB;
        }
    }
}

}  // namespace dh
