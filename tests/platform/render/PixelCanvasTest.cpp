#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/backend/sdl/PixelCanvas.h"

namespace dh {
namespace {

// A small target with a pattern on it, so that blending shows.
struct Target {
    int w = 97, h = 71;
    std::vector<std::uint32_t> pixels;
    Target() : pixels(std::size_t(w) * std::size_t(h)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[std::size_t(y) * std::size_t(w) + std::size_t(x)] =
                    0xFF000000u | std::uint32_t((x * 37) & 0xFF) << 16 | std::uint32_t((y * 53) & 0xFF) << 8 |
                    std::uint32_t((x * y) & 0xFF);
    }
    PixelCanvas Canvas() { return PixelCanvas(pixels.data(), w, h, w); }
};

std::vector<std::uint32_t> Raster(int w, int h, std::mt19937& rng, bool opaque) {
    std::vector<std::uint32_t> out(std::size_t(w) * std::size_t(h));
    for (std::uint32_t& p : out) {
        std::uint32_t a = opaque ? 255 : std::uint32_t(rng() % 4 == 0 ? 0 : rng() % 256);
        p = (a << 24) | (rng() & 0xFFFFFFu);
    }
    return out;
}

// Everything the canvas draws, with random placements: once over the whole target, and once
// through each of a set of clips that together tile it (some draws also through a clip of their
// own, as in a scroll view). The results must be the same, pixel for pixel.
TEST(PixelCanvas, DrawingThroughClipsGivesTheSamePixelsAsDrawingEverything) {
    std::mt19937 rng(12345);
    std::vector<std::uint32_t> opaqueArt = Raster(23, 17, rng, true), art = Raster(31, 29, rng, false);
    PixelSource opaqueSrc{opaqueArt.data(), 23, 17, true}, src{art.data(), 31, 29, false};
    auto coord = [&](float range) { return std::uniform_real_distribution<float>(-12, range + 12)(rng); };
    auto colour = [&] {
        return PixelColor{std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng()),
                          std::uint8_t(rng() % 3 == 0 ? 255 : rng() % 256)};
    };
    for (int round = 0; round < 40; ++round) {
        // One random scene of each kind of draw.
        struct Draw {
            int kind;
            PixelRect rect, ownClip;
            PixelColor c;
            int sx, sy;
            float fx, fy, fw, fh;
            std::vector<CanvasVertex> corners;
        };
        std::vector<Draw> draws;
        Target probe;
        for (int i = 0; i < 12; ++i) {
            Draw d;
            d.kind = int(rng() % 6);
            int x0 = int(coord(float(probe.w))), y0 = int(coord(float(probe.h)));
            d.rect = {x0, y0, x0 + 1 + int(rng() % 40), y0 + 1 + int(rng() % 30)};
            d.ownClip = rng() % 3 == 0 ? PixelRect{int(rng() % 40), int(rng() % 30), 50 + int(rng() % 47),
                                                   40 + int(rng() % 31)}
                                       : probe.Canvas().Bounds();
            d.c = rng() % 4 == 0 ? PixelColor{} : colour();
            d.sx = int(rng() % 10);
            d.sy = int(rng() % 10);
            d.fx = float(rng() % 8) + 0.25f;
            d.fy = float(rng() % 8) + 0.5f;
            d.fw = 3 + float(rng() % 20);
            d.fh = 3 + float(rng() % 18);
            for (int k = 0; k < 6; ++k)
                d.corners.push_back({coord(float(probe.w)), coord(float(probe.h)),
                                     std::uniform_real_distribution<float>(0, 1)(rng),
                                     std::uniform_real_distribution<float>(0, 1)(rng)});
            draws.push_back(d);
        }
        auto render = [&](Target& t, const PixelRect& through) {
            PixelCanvas canvas = t.Canvas();
            for (const Draw& d : draws) {
                canvas.SetClip(d.ownClip.Intersect(through));
                switch (d.kind) {
                    case 0:
                        canvas.Fill(d.rect, d.c);
                        break;
                    case 1:
                        canvas.Copy(rng() % 2 ? src : opaqueSrc, d.sx, d.sy, d.rect, d.c);
                        break;
                    case 2:
                        canvas.Stretch(src, d.fx, d.fy, d.fw, d.fh, d.rect, d.c);
                        break;
                    case 3:
                        canvas.Triangles(d.corners.data(), d.corners.size(), &src, d.c);
                        break;
                    case 4:
                        canvas.Triangles(d.corners.data(), d.corners.size(), nullptr, d.c);
                        break;
                    default:
                        canvas.Dot(d.corners[0].x, d.corners[0].y, 1 + float(d.sx) * 1.7f, d.c);
                        break;
                }
            }
        };
        // Copy picks its source at random: replay the same picks for both.
        std::mt19937 saved = rng;
        Target whole;
        render(whole, whole.Canvas().Bounds());
        Target parts;
        const PixelRect clips[] = {{0, 0, 40, 30}, {40, 0, 97, 30}, {0, 30, 61, 71}, {61, 30, 97, 71}};
        for (const PixelRect& clip : clips) {
            rng = saved;
            render(parts, clip);
        }
        ASSERT_EQ(whole.pixels, parts.pixels) << "round " << round;
    }
}

TEST(PixelCanvas, TrianglesSharingAnEdgeDrawEachPixelOnce) {
    // A translucent quad cut into two triangles along its diagonal, at sub-pixel corners, and a
    // fan of triangles round a centre (a radial fill): blended twice, a pixel would be darker.
    struct Case {
        const char* name;
        std::vector<CanvasVertex> corners;
    } cases[] = {
        {"quad",
         {{10.3f, 5.7f}, {60.6f, 8.2f}, {55.1f, 50.9f}, {10.3f, 5.7f}, {55.1f, 50.9f}, {12.4f, 44.5f}}},
        {"fan",
         {{40, 35},
          {40, 5},
          {70, 20},
          {40, 35},
          {70, 20},
          {66.5f, 60.25f},
          {40, 35},
          {66.5f, 60.25f},
          {20.75f, 66},
          {40, 35},
          {20.75f, 66},
          {40, 5}}},
    };
    for (const Case& c : cases) {
        Target t;
        std::fill(t.pixels.begin(), t.pixels.end(), 0xFF000000u);
        PixelCanvas canvas = t.Canvas();
        canvas.Triangles(c.corners.data(), c.corners.size(), nullptr, {255, 255, 255, 128});
        int once = 0;
        for (std::uint32_t p : t.pixels) {
            std::uint32_t r = (p >> 16) & 0xFF;
            EXPECT_TRUE(r == 0 || r == 128) << c.name << ": a pixel blended " << r;
            once += r == 128;
        }
        EXPECT_GT(once, 1000) << c.name;
    }
}

}  // namespace
}  // namespace dh
