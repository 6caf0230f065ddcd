#pragma once
// Reads the inline markup of texts: "<color=#rrggbb>…</color>" (also #rrggbbaa and a few colour
// names) and "<b>…</b>", nested. A tag that is not understood, or a closing tag with nothing
// open, is shown as typed; a tag left open runs to the end of the text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

struct TextSpan {
    std::string text;  // may hold line breaks
    Color color;
    bool bold = false;
    bool operator==(const TextSpan&) const = default;
};

class TextMarkup {
public:
    // Spans of equal look are merged; with richText false the whole text is one span.
    static std::vector<TextSpan> Parse(std::string_view text, bool richText, Color baseColor, bool baseBold);
    // The text without its markup.
    static std::string Strip(std::string_view text);
};

}  // namespace dh
