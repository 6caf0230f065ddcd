/*
 * Turns an image into triangles in its own rectangle. Build fits the picture with DrawnArea, then
 * appends one quad for a simple image, a cut quad for a straight fill, or a fan of triangles
 * around the centre for a sweep. Each vertex passes through At, which takes its texture
 * coordinates from its place in the full area, so a fill crops the picture and never squeezes it.
 * The y axis points down throughout.
 */
#include "platform/ui/ImageMesh.h"

#include <algorithm>
#include <cmath>

namespace dh {

namespace {

constexpr float kTau = 6.28318530717959f;

// A side without length gives coordinate 0 instead of a division by zero.
UiVertex At(Vec2 p, const UiRect& full) {
    return {p, {full.w > 0 ? (p.x - full.x) / full.w : 0, full.h > 0 ? (p.y - full.y) / full.h : 0}};
}

// The part `area` of a picture drawn over `full`; texture coordinates follow the part.
void Quad(const UiRect& area, const UiRect& full, std::vector<UiVertex>& out) {
    auto vtx = [&](float x, float y) { return At({x, y}, full); };
    UiVertex tl = vtx(area.x, area.y), tr = vtx(area.x + area.w, area.y);
    UiVertex br = vtx(area.x + area.w, area.y + area.h), bl = vtx(area.x, area.y + area.h);
    out.insert(out.end(), {tl, tr, br, tl, br, bl});
}

// Clockwise angle from "up" of the direction from c to p, in 0..2π.
float AngleFromUp(Vec2 c, Vec2 p) {
    // Up is -y here, so atan2 gets x first and the negated y second: a point straight to the right
    // gives a quarter turn.
    float a = std::atan2(p.x - c.x, -(p.y - c.y));
    if (a < 0)
        a += kTau;
    return a;
}

// Where the ray from the centre at clockwise angle `a` (from up) leaves the rectangle.
Vec2 BoundaryPoint(const UiRect& r, float a) {
    Vec2 c = r.Center();
    float dx = std::sin(a), dy = -std::cos(a);
    float hw = r.w * 0.5f, hh = r.h * 0.5f;
    // A direction almost parallel to a pair of sides never reaches them; the huge distance lets
    // the other pair win the min.
    float tx = std::fabs(dx) > 1e-7f ? hw / std::fabs(dx) : 1e30f;
    float ty = std::fabs(dy) > 1e-7f ? hh / std::fabs(dy) : 1e30f;
    float t = std::min(tx, ty);
    return {c.x + dx * t, c.y + dy * t};
}

// Builds a fan whose rim runs from the start point over the corners inside the sweep to the end
// point. Half a square clockwise from the top has stops at 0, 45, 135 and 180 degrees, which makes
// three triangles.
void Radial(const Image& image, float fill, const UiRect& r, std::vector<UiVertex>& out) {
    Vec2 c = r.Center();
    // The second remainder brings a negative origin into 0..3: -1 becomes 3, the left side.
    float start = float(((image.fillOrigin % 4) + 4) % 4) * (kTau / 4);
    float sweep = fill * kTau;
    float dir = image.fillClockwise ? 1.0f : -1.0f;
    auto relative = [&](float absolute) {
        float rel = (absolute - start) * dir;
        rel = std::fmod(rel, kTau);
        if (rel < 0)
            rel += kTau;
        return rel;
    };
    struct Stop {
        float rel;
        Vec2 p;
    };
    std::vector<Stop> stops;
    stops.push_back({0, BoundaryPoint(r, start)});
    Vec2 corners[4] = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    for (const Vec2& k : corners) {
        float rel = relative(AngleFromUp(c, k));
        // A corner exactly at the start or end is already a stop, so the strict bounds leave out a
        // triangle without area.
        if (rel > 0 && rel < sweep)
            stops.push_back({rel, k});
    }
    stops.push_back({sweep, BoundaryPoint(r, start + dir * sweep)});
    // The corners were tried in a fixed order, not in the order of the sweep. The first and last
    // stops are already in place.
    std::sort(stops.begin() + 1, stops.end() - 1, [](const Stop& a, const Stop& b) { return a.rel < b.rel; });
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        out.push_back(At(c, r));
        // Going anticlockwise, the two rim points swap so that the triangles keep the same
        // winding.
        if (dir > 0) {
            out.push_back(At(stops[i].p, r));
            out.push_back(At(stops[i + 1].p, r));
        } else {
            out.push_back(At(stops[i + 1].p, r));
            out.push_back(At(stops[i].p, r));
        }
    }
}

}  // namespace

UiRect ImageMesh::DrawnArea(const Image& image, Vec2 size) {
    UiRect area{0, 0, size.x, size.y};
    if (!image.preserveAspect || !image.sprite || image.sprite->width <= 0 || image.sprite->height <= 0 ||
        size.x <= 0 || size.y <= 0) {
        return area;
    }
    float pictureAspect = image.sprite->width / image.sprite->height;
    // The box is wider than the picture, so the height decides: a square picture in a 200 × 100
    // box is 100 wide and starts at x = 50.
    if (size.x / size.y > pictureAspect) {
        float w = size.y * pictureAspect;
        return {(size.x - w) * 0.5f, 0, w, size.y};
    }
    float h = size.x / pictureAspect;
    return {0, (size.y - h) * 0.5f, size.x, h};
}

void ImageMesh::Build(const Image& image, Vec2 size, std::vector<UiVertex>& out) {
    UiRect full = DrawnArea(image, size);
    if (full.w <= 0 || full.h <= 0)
        return;
    if (image.type == Image::Type::Simple) {
        Quad(full, full, out);
        return;
    }
    float fill = image.ShownFill();
    if (fill <= 0)
        return;
    switch (image.fillMethod) {
        case Image::FillMethod::Horizontal: {
            UiRect part = full;
            part.w = full.w * fill;
            if (image.fillOrigin == 1)
                part.x = full.x + full.w - part.w;
            Quad(part, full, out);
            break;
        }
        case Image::FillMethod::Vertical: {
            UiRect part = full;
            part.h = full.h * fill;
            if (image.fillOrigin != 1)
                part.y = full.y + full.h - part.h;  // from the bottom
            Quad(part, full, out);
            break;
        }
        case Image::FillMethod::Radial360:
            if (fill >= 1)
                Quad(full, full, out);
            else
                Radial(image, fill, full, out);
            break;
    }
}

// Sums half the absolute cross product of each triangle, so the winding does not matter and
// overlapping parts count twice.
float ImageMesh::Area(const std::vector<UiVertex>& t) {
    float sum = 0;
    for (std::size_t i = 0; i + 2 < t.size(); i += 3) {
        Vec2 a = t[i].position, b = t[i + 1].position, c = t[i + 2].position;
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return sum;
}

}  // namespace dh
