#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/backend/sdl/SdlBackend.h"
#include "platform/backend/sdl/SdlTextCache.h"
#include "platform/support/RenderHarness.h"

namespace dh {
namespace {

// A text that just fits its box at its own size keeps its lines at every scale it is drawn at
// (a phone's screen draws the reference canvas two or three times over), though fonts do not
// widen quite evenly as they grow.
TEST(TextCacheScale, LinesBreakWhereTheTextsOwnSizeBreaksThem) {
    test::RenderHarness harness;  // starts the font library
    ASSERT_TRUE(harness.Opened());
    BackendOptions fonts;
    SdlTextCache cache(nullptr, fonts.fontPath, fonts.boldFontPath, 64u << 20, true);
    ASSERT_TRUE(cache.FontsAvailable());
    const int size = 18;
    int scalesThatWouldWrap = 0;
    for (const std::string text : {"Новый уровень!", "Level up!", "One more card of this fighter"}) {
        // The box is as wide as the text at its own size: it fits, on one line.
        const float box = std::ceil(cache.Measure(text, true, size));
        for (int pixelSize = size + 1; pixelSize <= 3 * size; ++pixelSize) {
            const float scale = float(pixelSize) / float(size);
            SdlTextCache::Request request;
            request.spans = {TextSpan{text, Color::White(), true}};
            request.pixelSize = pixelSize;
            request.wrapWidth = box * scale;
            request.layoutPixelSize = size;
            request.layoutWrapWidth = box;
            EXPECT_EQ(cache.Get(request).lineWidths.size(), 1u) << text << " at " << pixelSize << " px";
            request.layoutPixelSize = 0;
            scalesThatWouldWrap += cache.Get(request).lineWidths.size() > 1;
        }
    }
    // Broken by the drawn size alone, some of these would wrap: the case is a real one.
    EXPECT_GT(scalesThatWouldWrap, 0);
}

}  // namespace
}  // namespace dh
