#pragma once
// Breaks styled text into lines: at every line break, and, when a width is given, between words
// so that no line is wider than it (a word wider than a whole line is broken between letters).
// Widths come from the caller's measure, so the same code serves the renderer and tests.
#include <functional>
#include <string_view>
#include <vector>

#include "platform/ui/TextMarkup.h"

namespace dh {

struct TextLine {
    std::vector<TextSpan> spans;
    float width = 0;
};

class TextLayout {
public:
    using Measure = std::function<float(std::string_view text, bool bold)>;
    // maxWidth <= 0: no wrapping.
    static std::vector<TextLine> Lines(const std::vector<TextSpan>& spans, float maxWidth,
                                       const Measure& measure);
};

}  // namespace dh
