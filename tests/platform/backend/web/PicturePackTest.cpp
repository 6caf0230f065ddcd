/*
 * Packs pictures made in memory, reads them back and checks that the pixels survive unchanged,
 * that damaged bytes are refused on loading, and that resampling keeps colours pure and mirrors
 * correctly. Pixels are 32-bit values, alpha in the top byte, then red, green and blue, stored row
 * by row. PackOf builds a pack as a header holding the picture count followed by one appended
 * record for each picture, so count and records have to agree.
 */
#include "platform/backend/web/PicturePack.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace dh {
namespace {

// Flat areas, a gradient, see-through and half see-through pixels: what vector art rasterises to.
std::vector<std::uint32_t> Art(int w, int h) {
    std::vector<std::uint32_t> p(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The left quarter is see-through, the next has an alpha from 40 to 239 that changes
            // with the row, and the right half is opaque. With a width of 37 the borders are at
            // columns 9 and 18.
            std::uint32_t a = x < w / 4 ? 0 : x < w / 2 ? std::uint32_t(40 + y * 7 % 200) : 255;
            std::uint32_t r = std::uint32_t(x * 255 / w), g = std::uint32_t(y * 255 / h), b = (x ^ y) & 0xFF;
            // A see-through pixel is zero as a whole, with no colour left under its zero alpha.
            p[std::size_t(y) * std::size_t(w) + std::size_t(x)] = a ? (a << 24 | r << 16 | g << 8 | b) : 0;
        }
    }
    return p;
}

std::vector<std::uint8_t> PackOf(const std::vector<std::pair<std::string, std::vector<std::uint32_t>>>& items,
                                 int w, int h) {
    // All pictures of a pack made here share one size, so each must hold w * h pixels.
    std::vector<std::uint8_t> bytes = PicturePack::Header(std::uint32_t(items.size()));
    for (const auto& [key, pixels] : items)
        PicturePack::Append(bytes, key, w, h, pixels);
    return bytes;
}

TEST(PicturePack, GivesBackEveryPictureExactly) {
    std::vector<std::uint32_t> a = Art(37, 21), b = Art(37, 21);
    // Inverts red and blue of the visible pixels and leaves alpha alone, so the second picture
    // differs from the first while see-through pixels stay zero.
    for (std::uint32_t& p : b)
        p ^= 0x00FF00FFu & (p ? 0xFFFFFFFFu : 0u);
    const std::vector<std::uint8_t> bytes = PackOf({{"art/ui/a.svg", a}, {"art/fx/b.svg", b}}, 37, 21);
    // The process id keeps test runs at the same time from writing to each other's file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("picture-pack-test-" + std::to_string(::getpid()));
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before LoadFile opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // From memory and from a file (read picture by picture) alike.
    for (bool fromFile : {false, true}) {
        PicturePack pack;
        ASSERT_TRUE(fromFile ? pack.LoadFile(file.string()) : pack.Load(bytes));
        EXPECT_EQ(pack.Size(), 2u);
        // The same vector receives both pictures, so the second Decode has to replace what the
        // first one left.
        std::vector<std::uint32_t> out;
        int w = 0, h = 0;
        ASSERT_TRUE(pack.Decode("art/ui/a.svg", out, w, h));
        EXPECT_EQ(w, 37);
        EXPECT_EQ(h, 21);
        EXPECT_EQ(out, a);
        ASSERT_TRUE(pack.Decode("art/fx/b.svg", out, w, h));
        EXPECT_EQ(out, b);
        EXPECT_FALSE(pack.Decode("art/ui/missing.svg", out, w, h));
    }
    std::filesystem::remove(file);
}

TEST(PicturePack, RefusesDamagedPacks) {
    const std::vector<std::uint8_t> good = PackOf({{"art/a.svg", Art(8, 8)}}, 8, 8);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Each copy gets a single kind of damage, so a refusal can be traced to one check.
    std::vector<std::uint8_t> otherVersion = good, cut = good, longer = good, bigCount = good;
    otherVersion[4] = 9;
    cut.resize(good.size() - 5);
    // The offset is 34, in which 12 is the header and 9 the length of the key "art/a.svg". The
    // changed byte turns the length into more than two billion, far beyond the data present.
    longer[12 + 2 + 9 + 8 + 3] = 0x7F;  // the top byte of the one picture's data length
    // The header now promises two pictures while the bytes hold one.
    bigCount[8] = 2;
    for (const Case& c :
         {Case{"empty", {}}, Case{"not a pack", {'P', 'N', 'G', 0, 1, 0, 0, 0, 0, 0, 0, 0}},
          Case{"another version", otherVersion}, Case{"cut short", cut},
          Case{"data longer than the file", longer}, Case{"more pictures than held", bigCount}}) {
        PicturePack pack;
        EXPECT_FALSE(pack.Load(c.bytes)) << c.what;
    }
}

TEST(PicturePack, ScalingKeepsColoursAndMirrors) {
    // Left half opaque red, right half see-through black: shrinking and growing keep the red
    // pure (no dark fringe from the see-through side) and mirroring swaps the halves.
    const int w = 40, h = 10;
    std::vector<std::uint32_t> src(std::size_t(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            src[std::size_t(y) * w + std::size_t(x)] = 0xFFFF0000u;
    // One size shrinks, one keeps and one enlarges the picture.
    for (auto [dw, dh] : {std::pair{13, 4}, std::pair{40, 10}, std::pair{97, 23}}) {
        for (bool mirrored : {false, true}) {
            std::vector<std::uint32_t> out;
            PicturePack::Resample(src, w, h, dw, dh, mirrored, out);
            ASSERT_EQ(out.size(), std::size_t(dw) * std::size_t(dh));
            for (int y = 0; y < dh; ++y) {
                const std::uint32_t* row = &out[std::size_t(y) * std::size_t(dw)];
                const std::uint32_t left = row[0], right = row[dw - 1];
                // Only the outermost columns are compared with a fixed value, because those near
                // the middle may blend both halves.
                EXPECT_EQ(mirrored ? right : left, 0xFFFF0000u) << dw << "x" << dh;
                EXPECT_EQ((mirrored ? left : right) >> 24, 0u) << dw << "x" << dh;
                for (int x = 0; x < dw; ++x) {
                    // Colours have to be weighted by alpha when they are averaged: a plain average
                    // of opaque red and see-through black would halve the red to about 0x7F, while
                    // the weighted one keeps 0xFF and lowers only the alpha.
                    if (row[x] >> 24) {
                        EXPECT_EQ(row[x] & 0xFFFFFF, 0xFF0000u) << dw << "x" << dh << " at " << x;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace dh
