#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/assets/PictureLibrary.h"
#include "platform/backend/sdl/SvgRasterCache.h"

namespace dh {
namespace {

struct ArtFolder {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("raster-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    ArtFolder() { std::filesystem::create_directories(dir); }
    ~ArtFolder() { std::filesystem::remove_all(dir); }
    Picture Square(const std::string& name, const char* colour) {
        std::filesystem::path path = dir / (name + ".svg");
        std::ofstream(path) << "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                            << "<rect width='100' height='100' fill='" << colour << "'/></svg>";
        return Picture{name, path.string(), 100, 100};
    }
};

// A raster standing in for a size still settling is in use like any other: it must not shield
// the older, unused rasters behind it from eviction, or a screen switch holds two screens'
// pictures at once.
TEST(RasterCache, AStandInDoesNotKeepOlderUnusedRastersAlive) {
    ArtFolder art;
    Picture a = art.Square("a", "#ff0000"), b = art.Square("b", "#00ff00"), c = art.Square("c", "#0000ff");
    const std::size_t one = 100 * 100 * 4 + 100 * 4;  // pixels and the row table
    SvgRasterCache cache(nullptr, one * 5 / 2, true);
    SvgRasterCache::Raster out;

    cache.BeginFrame();
    ASSERT_TRUE(cache.Get(a, 100, 100, false, out));
    cache.BeginFrame();
    ASSERT_TRUE(cache.Get(b, 100, 100, false, out));
    ASSERT_EQ(cache.Entries(), 2u);

    // The next screen: `a` grows (its old raster stands in), `c` is new and fills the budget.
    cache.BeginFrame();
    ASSERT_TRUE(cache.Get(a, 120, 120, false, out));
    EXPECT_EQ(cache.StandIns(), 1);
    EXPECT_EQ(out.width, 100);
    ASSERT_TRUE(cache.Get(c, 100, 100, false, out));
    EXPECT_EQ(cache.Entries(), 2u) << "the unused raster of b is still held";
    EXPECT_LE(cache.BytesUsed(), 2 * one);

    // The same through the deferred path that a drawn frame takes.
    Picture d = art.Square("d", "#ffffff");
    cache.BeginFrame();
    ASSERT_TRUE(cache.Get(a, 120, 120, false, out));  // still settling: stands in again
    EXPECT_EQ(cache.StandIns(), 1);
    cache.DeferMisses(true);
    EXPECT_FALSE(cache.Get(d, 100, 100, false, out));
    EXPECT_EQ(cache.DrawDeferred(), 1u);
    cache.DeferMisses(false);
    ASSERT_TRUE(cache.Get(d, 100, 100, false, out));
    EXPECT_EQ(cache.Entries(), 2u) << "the unused raster of c is still held";
    EXPECT_LE(cache.BytesUsed(), 2 * one);
}

// A screen of many pictures drawn in one go never holds more parsed files than the cap, not
// even until the next frame; a file let go is read again for a new size, and an unreadable one
// is remembered.
TEST(RasterCache, ManyPicturesAtOnceKeepNoMoreParsedFilesThanTheCap) {
    ArtFolder art;
    std::vector<Picture> pictures;
    for (int i = 0; i < int(SvgRasterCache::MaxParsedFiles) * 3; ++i) {
        std::string name = "p";
        name += std::to_string(i);
        pictures.push_back(art.Square(name, i % 2 ? "#ff0000" : "#00ff00"));
    }
    Picture missing{"missing", (art.dir / "missing.svg").string(), 100, 100};
    SvgRasterCache cache(nullptr, 64u << 20, true);
    SvgRasterCache::Raster out;

    cache.BeginFrame();
    cache.DeferMisses(true);
    for (const Picture& p : pictures)
        EXPECT_FALSE(cache.Get(p, 50, 50, false, out));
    EXPECT_FALSE(cache.Get(missing, 50, 50, false, out));
    EXPECT_EQ(cache.DrawDeferred(), pictures.size() + 1);
    cache.DeferMisses(false);
    EXPECT_LE(cache.ParsedFiles(), SvgRasterCache::MaxParsedFiles);
    for (const Picture& p : pictures) {
        ASSERT_TRUE(cache.Get(p, 50, 50, false, out)) << p.name;
        EXPECT_EQ(out.pixels[0], p.name.back() % 2 ? 0xFFFF0000u : 0xFF00FF00u) << p.name;
    }
    EXPECT_FALSE(cache.Get(missing, 50, 50, false, out));

    // Every picture at a new size: drawn from its file again, one by one this time.
    for (int frame = 0; frame < SvgRasterCache::SettleFrames; ++frame) {
        cache.BeginFrame();
        for (const Picture& p : pictures)
            cache.Get(p, 60, 60, false, out);
        EXPECT_FALSE(cache.Get(missing, 60, 60, false, out));
    }
    for (const Picture& p : pictures) {
        ASSERT_TRUE(cache.Get(p, 60, 60, false, out)) << p.name;
        EXPECT_EQ(out.width, 60);
    }
    cache.BeginFrame();
    EXPECT_LE(cache.ParsedFiles(), SvgRasterCache::MaxParsedFiles);
}

// On a target that scales what it draws, a picture drawn a pixel (or half a percent) off the size
// it has, as a moving picture's rounded edges give, uses the raster it has for good: no stand-in,
// no new raster. A size further off is drawn anew once settled, and a target that copies pixels
// always gets its exact size.
TEST(RasterCache, ScalingTargetsTakeNearSizesAsTheirOwn) {
    struct Case {
        bool scales;
        int w, h;           // asked for, after a raster of 1000 x 100
        int servedW;        // the width of what the settled frames get
        std::size_t drawn;  // rasters in the cache then
    };
    const Case cases[] = {
        {true, 1001, 100, 1000, 1},  {true, 999, 101, 1000, 1},  {true, 1005, 100, 1000, 1},
        {true, 1006, 100, 1006, 2},  {true, 1000, 102, 1000, 2}, {false, 1001, 100, 1001, 2},
        {false, 1000, 100, 1000, 1},
    };
    for (const Case& c : cases) {
        ArtFolder art;
        Picture p = art.Square("p", "#ff0000");
        p.width = 1000;
        SvgRasterCache cache(nullptr, 64u << 20, true);
        cache.ScaleNearSizes(c.scales);
        SvgRasterCache::Raster out;
        cache.BeginFrame();
        ASSERT_TRUE(cache.Get(p, 1000, 100, false, out));
        for (int frame = 0; frame <= SvgRasterCache::SettleFrames; ++frame) {
            cache.BeginFrame();
            ASSERT_TRUE(cache.Get(p, c.w, c.h, false, out));
        }
        EXPECT_EQ(out.width, c.servedW) << c.scales << " " << c.w << "x" << c.h;
        EXPECT_EQ(cache.Entries(), c.drawn) << c.scales << " " << c.w << "x" << c.h;
    }
}

// A screen's first drawing may draw its largest pictures small: the draft stands in, as any raster
// of the picture does while drafts are on, and the sharp raster is drawn as soon as they are off,
// with no frames of settling; a small picture is drawn sharp at once.
TEST(RasterCache, DraftsOfLargePicturesStandInUntilTheFirstDrawingIsOver) {
    ArtFolder art;
    Picture large = art.Square("large", "#ff0000"), small = art.Square("small", "#00ff00");
    SvgRasterCache cache(nullptr, 64u << 20, true);
    SvgRasterCache::Raster out;
    auto frame = [&](const Picture& p, int w, int h) {
        cache.BeginFrame();
        cache.DeferMisses(true);
        bool had = cache.Get(p, w, h, false, out);
        cache.DrawDeferred();
        bool got = cache.Get(p, w, h, false, out);
        cache.DeferMisses(false);
        return had || got ? out.width : 0;
    };
    cache.DraftLarge(1000 * 1000);
    EXPECT_EQ(frame(large, 1200, 900), 400);
    EXPECT_EQ(out.height, 300);
    EXPECT_EQ(out.pixels[150 * 400 + 200], 0xFFFF0000u) << "the picture, drawn small";
    EXPECT_EQ(frame(small, 600, 400), 600);
    EXPECT_EQ(frame(large, 1210, 900), 400) << "any raster of it will do meanwhile";
    EXPECT_EQ(cache.Entries(), 2u);
    cache.DraftLarge(0);
    EXPECT_EQ(frame(large, 1200, 900), 1200);
    EXPECT_EQ(cache.StandIns(), 0);
    EXPECT_EQ(frame(small, 600, 400), 600);
}

}  // namespace
}  // namespace dh
