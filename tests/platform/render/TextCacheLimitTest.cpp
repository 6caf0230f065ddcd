#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/SdlTextCache.h"
#include "platform/support/RenderHarness.h"

namespace dh {
namespace {

// A text far larger than any screen (a hostile name of a megabyte, a wall of lines) gives a
// block no larger than the cap, holding the start of the text; ordinary texts are untouched.
TEST(TextCacheLimit, BlocksNeverGrowPastTheCapWhateverTheText) {
    test::RenderHarness harness;  // starts the font library
    ASSERT_TRUE(harness.Opened());
    BackendOptions fonts;
    SdlTextCache cache(nullptr, fonts.fontPath, fonts.boldFontPath, 256u << 20, true);
    ASSERT_TRUE(cache.FontsAvailable());
    auto block = [&](const std::string& text, float wrap = 0) {
        SdlTextCache::Request request;
        request.spans = {TextSpan{text, Color::White(), false}};
        request.pixelSize = 28;
        request.wrapWidth = wrap;
        return cache.Get(request);
    };

    const SdlTextCache::Block& plain = block("Hello");
    const float helloWidth = cache.Measure("Hello", false, 28);
    EXPECT_EQ(plain.width, int(std::ceil(helloWidth)) + 2 + 28 / 8);

    std::string cyrillic;
    for (int i = 0; i < 200000; ++i)
        cyrillic += "Ж";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"a megabyte without a space", std::string(1 << 20, 'W')},
        {"two-byte letters", cyrillic},
        {"a span that stops just past the cap", std::string(300, 'W')},
        {"a hundred thousand lines",
         [] {
             std::string lines;
             for (int i = 0; i < 100000; ++i)
                 lines += "line\n";
             return lines;
         }()},
    };
    for (const Case& c : cases) {
        SdlTextCache::Block b = block(c.text);
        EXPECT_TRUE(cache.Drawn(b)) << c.what;
        EXPECT_LE(b.width, SdlTextCache::kMaxBlockSide) << c.what;
        EXPECT_LE(b.height, SdlTextCache::kMaxBlockSide) << c.what;
        EXPECT_EQ(b.pixels.size(), std::size_t(b.width) * std::size_t(b.height)) << c.what;
        for (float width : b.lineWidths)
            EXPECT_LE(width, float(SdlTextCache::kMaxBlockSide)) << c.what;
        // What is kept is the start of the text, as far as the cap allows.
        EXPECT_GT(b.width, std::min(SdlTextCache::kMaxBlockSide - 200, int(cache.Measure("line", false, 28))))
            << c.what;
    }
}

}  // namespace
}  // namespace dh
