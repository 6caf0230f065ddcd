#pragma once
// The triangles that draw an image in its own rectangle: the whole picture, the part a fill
// shows, or the picture fitted with its aspect kept. Positions are in the rectangle's own
// reference pixels ((0,0) top-left), texture coordinates 0..1 over the picture.
#include <vector>

#include "platform/core/Vec.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiGeometry.h"

namespace dh {

struct UiVertex {
    Vec2 position;
    Vec2 uv;
};

class ImageMesh {
public:
    // Appends a triangle list (three vertices per triangle) for `image` drawn in a rectangle of
    // `size`. Nothing is appended for an empty fill.
    static void Build(const Image& image, Vec2 size, std::vector<UiVertex>& out);
    // Where the picture lands in the rectangle (the whole rectangle unless preserveAspect).
    static UiRect DrawnArea(const Image& image, Vec2 size);
    // Area covered by a triangle list, for checks.
    static float Area(const std::vector<UiVertex>& triangles);
};

}  // namespace dh
