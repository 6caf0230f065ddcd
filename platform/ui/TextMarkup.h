#pragma once
// Reads the inline markup of texts: "<color=#rrggbb>…</color>" (also #rrggbbaa and a few colour
// names) and "<b>…</b>", nested. A tag that is not understood, or a closing tag with nothing
// open, is shown as typed; a tag left open runs to the end of the text.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

// One piece of a text as the markup reads it: a run of shown characters (a tag that is not
// understood among them) or one tag that opens or closes a style.
struct MarkupPiece {
    enum class Kind { Visible, OpenColor, OpenBold, CloseColor, CloseBold };
    Kind kind;
    std::string_view text;  // as written, inside the text it was read from
    Color color;            // of an OpenColor
};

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
    // The text cut into its pieces, in order; with richText false it is all one visible piece.
    static std::vector<MarkupPiece> Pieces(std::string_view text, bool richText);
    // How many code points of the text are shown.
    static std::size_t VisibleCount(std::string_view text, bool richText);
    // The text cut to its first (or, with keepEnd, last) `kept` shown code points, with `mark`
    // where the rest was. A cut never falls inside a tag, and the styles open at the cut stay
    // balanced: closed after the mark, or opened again before it when the end is kept, so that
    // whatever text the cut is set into keeps its own look.
    static std::string Cut(std::string_view text, std::size_t kept, bool keepEnd, std::string_view mark,
                           bool richText);
};

}  // namespace dh
