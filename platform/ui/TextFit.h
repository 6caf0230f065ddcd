#pragma once
// How much room a text needs when laid out as the renderer lays it out: wrapped to its box's
// width (when it wraps), one line height per line. A text fits when that is no more than its
// box; a word wider than the whole box does not fit either, even though the layout would break
// it between letters. Sizes are reference pixels, measured at the text's own font size.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Vec.h"

namespace dh {

class Text;

// What a font backend tells about its fonts at a pixel size.
struct TextMetrics {
    std::function<float(std::string_view text, bool bold, int pixelSize)> measure;
    // Distance from one line's top to the next line's.
    std::function<float(int pixelSize)> lineSkip;
    // Height of one line's glyphs.
    std::function<float(int pixelSize)> lineHeight;
    bool Usable() const { return measure && lineSkip && lineHeight; }
};

class TextFit {
public:
    // The room `text` needs inside a box of `box` (its wrap width).
    static Vec2 Needed(const Text& text, Vec2 box, const TextMetrics& metrics);
    static bool Fits(Vec2 needed, Vec2 box);

    // Builds a whole text around the one part of it that may be cut (markup, a second line).
    using Compose = std::function<std::string(std::string_view part)>;
    // Which end of the part a cut keeps: its start (names), or its end (a text being typed,
    // whose caret is there).
    enum class Keep { Start, End };
    // Shows `part` in `text` so that the drawn text fits its own box: at `fontSize` when it fits
    // there, else at the largest whole size down to `smallestSize` that fits, else at
    // `smallestSize` with `part` cut to the most shown code points that fit, followed by "…" (or,
    // when its end is kept, "…" and its last ones); markup in `part` is cut between tags and
    // kept balanced (TextMarkup::Cut), and the cut is logged with the text's path. Without usable
    // metrics (no font backend) it is shown whole at `fontSize`.
    static void ShowFitted(Text& text, const TextMetrics& metrics, float fontSize, float smallestSize,
                           std::string_view part, const Compose& compose = {}, Keep keep = Keep::Start);

    // How far a fitted text may shrink, as a share of the size its screen authored, before it is
    // cut instead: smaller than that it stops being read at a glance.
    static constexpr float kSmallestShare = 0.75f;
    // ShowFitted with the running game's font measures, from `authoredSize` down to its smallest
    // share. An `authoredSize` of 0 or less is first set to the text's size, so a caller that keeps
    // it across fills lets a shrunk text grow back when a shorter one comes.
    static void Show(Text& text, float& authoredSize, std::string_view part, const Compose& compose = {},
                     Keep keep = Keep::Start);
    // Show for the first of `choices` (longest first) that fits whole at a size it allows, else for
    // the last one, cut if need be: a caption may give way so that the numbers after it stay whole.
    static void ShowFirstWhole(Text& text, float& authoredSize, const std::vector<std::string>& choices);
};

}  // namespace dh
