/*
 * Checks how much of an image is drawn, and where, when it is partly filled or must keep its
 * picture's proportions. Most tests set up an Image, have ImageMesh build its vertices and then
 * judge the mesh by its bounds and its area. Positions are in pixels from the top-left corner with
 * y pointing down. Bounds show where the fill lies, and the area shows that the shape inside them
 * is really covered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/ui/Image.h"
#include "platform/ui/ImageMesh.h"

namespace dh {
namespace {

// The limit is applied on reading, so fillAmount itself keeps what was set, even -3 or 1.75. NaN
// has to count as empty, because it would otherwise pass through ordinary comparisons.
TEST(ImageFill, ShownFillIsLimitedToZeroOne) {
    struct Case {
        float set, shown;
    } cases[] = {{-0.0166f, 0},
                 {0, 0},
                 {0.625f, 0.625f},
                 {1, 1},
                 {1.75f, 1},
                 {-3, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        Image img;
        img.fillAmount = c.set;
        EXPECT_FLOAT_EQ(img.ShownFill(), c.shown) << c.set;
        // NaN is unequal to itself, so the comparison below would fail even when the value was
        // kept.
        if (!std::isnan(c.set)) {
            EXPECT_FLOAT_EQ(img.fillAmount, c.set) << "the set value is kept";
        }
    }
}

// Starts inside out so that the first vertex replaces all four values. An empty mesh leaves the
// minimum above the maximum.
struct Bounds {
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
};
Bounds BoundsOf(const std::vector<UiVertex>& v) {
    Bounds b;
    for (const UiVertex& p : v) {
        b.minX = std::fmin(b.minX, p.position.x), b.maxX = std::fmax(b.maxX, p.position.x);
        b.minY = std::fmin(b.minY, p.position.y), b.maxY = std::fmax(b.maxY, p.position.y);
    }
    return b;
}

// The origin picks the side the fill grows from: 0 is left or bottom, 1 is right or top. A quarter
// of the 200 wide box from the right is 50 pixels, so it spans 150 to 200. An amount of 1.4 draws
// the full box and not more.
TEST(ImageFill, SideFillsCoverTheirShareFromTheirOrigin) {
    const Vec2 size{200, 40};
    struct Case {
        Image::FillMethod method;
        int origin;
        float amount;
        Bounds expected;
    } cases[] = {
        {Image::FillMethod::Horizontal, 0, 0.625f, {0, 0, 125, 40}},
        {Image::FillMethod::Horizontal, 1, 0.25f, {150, 0, 200, 40}},
        {Image::FillMethod::Vertical, 0, 0.25f, {0, 30, 200, 40}},  // from the bottom
        {Image::FillMethod::Vertical, 1, 0.75f, {0, 0, 200, 30}},   // from the top
        {Image::FillMethod::Horizontal, 0, 1.4f, {0, 0, 200, 40}},
    };
    for (const Case& c : cases) {
        Image img;
        img.type = Image::Type::Filled;
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillAmount = c.amount;
        std::vector<UiVertex> mesh;
        ImageMesh::Build(img, size, mesh);
        Bounds b = BoundsOf(mesh);
        EXPECT_FLOAT_EQ(b.minX, c.expected.minX);
        EXPECT_FLOAT_EQ(b.minY, c.expected.minY);
        EXPECT_FLOAT_EQ(b.maxX, c.expected.maxX);
        EXPECT_FLOAT_EQ(b.maxY, c.expected.maxY);
        // Bounds alone would accept a single triangle, which can touch all four sides and cover
        // only half. For the first case the area must be 125 × 40 = 5000.
        EXPECT_NEAR(ImageMesh::Area(mesh),
                    (c.expected.maxX - c.expected.minX) * (c.expected.maxY - c.expected.minY), 0.01f);
        // The picture is cut, not squeezed: texture coordinates follow the positions.
        for (const UiVertex& v : mesh) {
            // At an amount of 0.625 the right edge lies at 125 of 200, so its texture coordinate
            // is 0.625 and not 1.
            EXPECT_FLOAT_EQ(v.uv.x, v.position.x / size.x);
            EXPECT_FLOAT_EQ(v.uv.y, v.position.y / size.y);
        }
    }
}

TEST(ImageFill, EmptyFillDrawsNothing) {
    Image img;
    img.type = Image::Type::Filled;
    for (auto method :
         {Image::FillMethod::Horizontal, Image::FillMethod::Vertical, Image::FillMethod::Radial360}) {
        img.fillMethod = method;
        // A value slightly below zero must give no vertices at all, not a flipped or zero-width
        // shape.
        img.fillAmount = -0.01f;
        std::vector<UiVertex> mesh;
        ImageMesh::Build(img, {50, 50}, mesh);
        EXPECT_TRUE(mesh.empty());
    }
}

// Origins 0 to 3 are the middles of the top, right, bottom and left sides. A quarter turn from one
// side's middle ends at the next one's, so it covers exactly one quadrant even when the box is not
// square. Turning the other way from the top covers the top-left quadrant.
TEST(ImageFill, RadialSweepsClockwiseFromItsOrigin) {
    const Vec2 size{120, 80};
    const float full = size.x * size.y;
    struct Case {
        int origin;
        bool clockwise;
        float amount;
        // The quadrant (0 top-right, 1 bottom-right, 2 bottom-left, 3 top-left) the first
        // quarter covers.
        int firstQuadrant;
    } cases[] = {{0, true, 0.25f, 0},
                 {1, true, 0.25f, 1},
                 {2, true, 0.25f, 2},
                 {3, true, 0.25f, 3},
                 {0, false, 0.25f, 3}};
    for (const Case& c : cases) {
        Image img;
        img.type = Image::Type::Filled;
        img.fillMethod = Image::FillMethod::Radial360;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.fillAmount = c.amount;
        std::vector<UiVertex> mesh;
        ImageMesh::Build(img, size, mesh);
        // 120 × 80 is 9600, so each quadrant holds 2400, in a box 60 wide and 40 high.
        EXPECT_NEAR(ImageMesh::Area(mesh), full / 4, 0.5f);
        Bounds b = BoundsOf(mesh);
        bool right = c.firstQuadrant == 0 || c.firstQuadrant == 1;
        bool top = c.firstQuadrant == 0 || c.firstQuadrant == 3;
        EXPECT_FLOAT_EQ(b.minX, right ? 60 : 0) << c.origin;
        EXPECT_FLOAT_EQ(b.maxX, right ? 120 : 60) << c.origin;
        EXPECT_FLOAT_EQ(b.minY, top ? 0 : 40) << c.origin;
        EXPECT_FLOAT_EQ(b.maxY, top ? 40 : 80) << c.origin;
    }
    // Half a sweep from the top covers the right half; the full sweep the whole rectangle.
    for (float amount : {0.5f, 1.0f, 0.1f, 0.9f}) {
        Image img;
        img.type = Image::Type::Filled;
        img.fillMethod = Image::FillMethod::Radial360;
        // Origin and direction keep their defaults; in a square they do not change the covered
        // area.
        img.fillAmount = amount;
        std::vector<UiVertex> mesh;
        ImageMesh::Build(img, {100, 100}, mesh);
        // In a square, the swept share of the area equals the swept share of the turn only at
        // eighths; check those exactly and the others for being in between.
        float area = ImageMesh::Area(mesh) / 10000;
        if (amount == 0.5f || amount == 1.0f) {
            EXPECT_NEAR(area, amount, 1e-4f);
        }
        // A tenth of a turn is 36 degrees, a triangle of 50 × 50 × tan(36°) / 2, about 908 of
        // 10000.
        if (amount == 0.1f) {
            EXPECT_TRUE(area > 0.05f && area < 0.125f) << area;
        }
        // The mirror case: what is left out is that same triangle, so about 0.909 is covered.
        if (amount == 0.9f) {
            EXPECT_TRUE(area > 0.875f && area < 0.95f) << area;
        }
    }
}

// The smaller of the two scale factors decides the size, and the room left over is split evenly.
// For 50 × 100 in 200 × 100 the scale is 1 and (200 - 50) / 2 gives x = 75. In 40 × 200 it is 0.8,
// giving 40 × 80 at y = 60.
TEST(ImageFill, PreserveAspectFitsThePictureInTheMiddle) {
    Picture tall{"tall", "", 50, 100};
    Image img;
    img.sprite = &tall;
    img.preserveAspect = true;
    UiRect area = ImageMesh::DrawnArea(img, {200, 100});
    EXPECT_EQ(area, UiRect(75, 0, 50, 100));
    area = ImageMesh::DrawnArea(img, {40, 200});
    EXPECT_EQ(area, UiRect(0, 60, 40, 80));
    img.preserveAspect = false;
    EXPECT_EQ(ImageMesh::DrawnArea(img, {40, 200}), UiRect(0, 0, 40, 200));
}

}  // namespace
}  // namespace dh
