/*
 * Renders whole screens and saves them as PNG files for people to look at. The checks are light:
 * the saved file must be a PNG and, for the test screen, the frame must have the window's size.
 * Pictures come from the harness's own library.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Scene.h"
#include "platform/support/RenderHarness.h"
#include "platform/support/RenderTestScreen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace dh::test {
namespace {

// Looks for "PNG" after the first byte of the eight-byte signature. A missing or shorter file
// yields fewer than eight bytes and returns false.
bool IsPng(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[8] = {};
    in.read(head, 8);
    return in.gcount() == 8 && std::string(head + 1, 3) == "PNG";
}

// The names mention bars where the window is not 16:9: 1600 by 720 leaves 160 pixels at each side,
// 800 by 600 leaves 75 above and below.
TEST(RenderScreenshot, TestScreenAtSeveralWindowSizes) {
    struct Case {
        int w, h;
        const char* name;
    } cases[] = {{1280, 720, "test_screen_1280x720"},
                 {1600, 720, "test_screen_1600x720_bars"},
                 {800, 600, "test_screen_800x600_bars"}};
    for (const Case& c : cases) {
        RenderHarness h(c.w, c.h);
        ASSERT_TRUE(h.Opened());
        h.Open([&](Scene& s) { RenderTestScreen::Build(s, h.Pictures()); });
        h.Render();
        std::string path = h.Shot(c.name);
        EXPECT_TRUE(IsPng(path)) << path;
        EXPECT_EQ(h.Width(), c.w);
        EXPECT_EQ(h.Height(), c.h);
    }
}

// Every picture of the shared UI art on one sheet, large, for judging the art.
TEST(RenderScreenshot, UiArtSheet) {
    RenderHarness h(1280, 720);
    ASSERT_TRUE(h.Opened());
    std::vector<std::string> names;
    for (const std::string& n : h.Pictures().Names()) {
        const Picture* p = h.Pictures().Get(n);
        if (p->path.find("/ui/") != std::string::npos)
            names.push_back(n);
    }
    // Stops an empty or nearly empty sheet from passing if the path filter matches too little.
    ASSERT_GE(names.size(), 30u);
    h.Open([&](Scene& s) {
        Object& root = s.NewObject("Canvas");
        root.Add<Canvas>();
        for (std::size_t i = 0; i < names.size(); ++i) {
            Object& o = s.NewObject(names[i], &root);
            const Picture* p = h.Pictures().Get(names[i]);
            // Fits the picture into 140 by 120 without distorting it, enlarging small ones: 64 by
            // 64 becomes 120 by 120.
            float scale = std::min(140.0f / p->width, 120.0f / p->height);
            // Cells are 160 by 140, eight to a row, and placed by their centres: picture 9 goes to
            // (240, 210). Five rows, or forty pictures, fit the 720 pixel height.
            o.Add<RectTransform>().SetRect({0, 0}, {80 + 160.0f * float(i % 8), 70 + 140.0f * float(i / 8)},
                                           {p->width * scale, p->height * scale});
            o.Add<Image>().sprite = p;
        }
    });
    h.Render();
    EXPECT_TRUE(IsPng(h.Shot("ui_art_sheet")));
}

}  // namespace
}  // namespace dh::test
