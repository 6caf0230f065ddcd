/*
 * Writes one small SVG per table row to a temporary folder, scans it with a new PictureLibrary and
 * compares the size found with the expected one.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/assets/PictureLibrary.h"

namespace dh {
namespace {

// A picture's intrinsic size comes from its root element: width and height where they are plain
// numbers, else the viewBox's, else 100 x 100.
TEST(PictureLibrary, ReadsTheSizeFromTheRootElement) {
    struct Case {
        const char* svg;
        float width, height;
    };
    // Each side falls back on its own: with width "100%" and height "50", the width 640 comes from
    // the viewBox and the height stays 50. A "px" suffix still counts as a number. Neither
    // data-width nor the viewBox of a nested symbol may be taken for the root's size.
    const Case cases[] = {
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="128">)", 256, 128},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width = "40.5px" height="20px" viewBox="0 0 9 9">)",
         40.5f, 20},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="-10 -5, 300,150">)", 300, 150},
        {R"(<svg xmlns="http://www.w3.org/2000/svg" width="100%" height="50" viewBox="0 0 640 480">)", 640,
         50},
        {"<svg\n  viewBox=\"0 0 64 32\"\n  data-width=\"7\">", 64, 32},
        {R"(<svg xmlns="http://www.w3.org/2000/svg"><symbol viewBox="0 0 10 10"/>)", 100, 100},
        {R"(<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg" height="33">)", 100, 33},
    };
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("picture-library-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    int i = 0;
    for (const Case& c : cases) {
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the scan.
        std::ofstream(dir / ("p" + std::to_string(i) + ".svg"))
            << c.svg << "<rect width='1' height='1'/></svg>";
        PictureLibrary library;
        library.ScanFolder(dir.string());
        // Pictures are looked up by file name without the extension.
        const Picture* p = library.Get("p" + std::to_string(i));
        ASSERT_NE(p, nullptr);
        EXPECT_FLOAT_EQ(p->width, c.width) << c.svg;
        EXPECT_FLOAT_EQ(p->height, c.height) << c.svg;
        std::filesystem::remove_all(dir);
        ++i;
    }
}

}  // namespace
}  // namespace dh
