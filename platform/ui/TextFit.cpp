#include "platform/ui/TextFit.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Runtime.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/TextMarkup.h"

namespace dh {

namespace {
// A pixel of rounding (and of kerning the layout cannot foresee) is not an overflow anyone sees.
constexpr float kSlack = 1.0f;

// The widest run of letters between spaces and line breaks.
float WidestWord(const std::vector<TextSpan>& spans, const TextLayout::Measure& measure) {
    float widest = 0;
    for (const TextSpan& span : spans) {
        std::string_view t = span.text;
        std::size_t i = 0;
        while (i < t.size()) {
            std::size_t end = t.find_first_of(" \t\n", i);
            if (end == std::string_view::npos)
                end = t.size();
            if (end > i)
                widest = std::max(widest, measure(t.substr(i, end - i), span.bold));
            i = end + 1;
        }
    }
    return widest;
}
}  // namespace

Vec2 TextFit::Needed(const Text& text, Vec2 box, const TextMetrics& metrics) {
    if (!metrics.Usable())
        return {0, 0};
    int pixelSize = std::max(2, int(std::lround(std::max(1.0f, text.fontSize))));
    std::vector<TextSpan> spans = TextMarkup::Parse(text.text, text.richText, text.color, text.bold);
    auto measure = [&](std::string_view t, bool bold) { return metrics.measure(t, bold, pixelSize); };
    float wrapWidth = text.wrap ? std::max(1.0f, box.x) : 0;
    std::vector<TextLine> lines = TextLayout::Lines(spans, wrapWidth, measure);
    float width = 0;
    bool anything = false;
    for (const TextLine& line : lines) {
        // Measured whole span by span, as the line is drawn (kerning makes it differ a little
        // from the sum of its words).
        float w = 0;
        for (const TextSpan& span : line.spans)
            w += measure(span.text, span.bold);
        width = std::max(width, w);
        anything |= !line.spans.empty();
    }
    if (!anything)
        return {0, 0};
    if (text.wrap)
        width = std::max(width, WidestWord(spans, measure));
    float height = metrics.lineSkip(pixelSize) * text.lineSpacing * float(lines.size() - 1) +
                   metrics.lineHeight(pixelSize);
    return {std::ceil(width), std::ceil(height)};
}

bool TextFit::Fits(Vec2 needed, Vec2 box) {
    return needed.x <= box.x + kSlack && needed.y <= box.y + kSlack;
}

void TextFit::ShowFitted(Text& text, const TextMetrics& metrics, float fontSize, float smallestSize,
                         std::string_view part, const Compose& compose, Keep keep) {
    auto whole = [&](std::string_view shown) { return compose ? compose(shown) : std::string(shown); };
    text.fontSize = fontSize;
    text.text = whole(part);
    if (!metrics.Usable())
        return;
    Vec2 box;
    RectTransform::ObjectToCanvas(text.GetObject(), box);
    auto fits = [&] { return Fits(Needed(text, box, metrics), box); };
    if (fits())
        return;
    smallestSize = std::min(smallestSize, fontSize);
    for (float size = std::floor(fontSize) - 1; size >= smallestSize; size -= 1) {
        text.fontSize = size;
        if (fits())
            return;
    }
    text.fontSize = smallestSize;
    // The longest cut that fits: a shorter cut is never wider, so halving the range finds it. Only
    // shown letters are counted and cut, so a tag is never split into raw characters.
    const std::size_t points = TextMarkup::VisibleCount(part, text.richText);
    auto cut = [&](std::size_t kept) {
        return TextMarkup::Cut(part, kept, keep == Keep::End, "\u2026", text.richText);
    };
    std::size_t low = 0, high = points;  // a cut of `low` points fits (or is the last resort)
    while (low + 1 < high) {
        std::size_t mid = (low + high) / 2;
        text.text = whole(cut(mid));
        if (fits())
            low = mid;
        else
            high = mid;
    }
    text.text = whole(cut(low));
    // Said in the log, so that a check over the screens finds every cut, not only translations.
    Log::Write("the text of " + text.GetObject().Path() + " is cut to fit its box: \"" + text.text + "\"");
}

namespace {
// Outside a running game there is nothing to measure with: texts are shown whole.
TextMetrics RunningMetrics() {
    Runtime* runtime = Runtime::CurrentOrNull();
    return runtime ? runtime->Metrics() : TextMetrics{};
}
}  // namespace

void TextFit::Show(Text& text, float& authoredSize, std::string_view part, const Compose& compose,
                   Keep keep) {
    if (authoredSize <= 0)
        authoredSize = text.fontSize;
    ShowFitted(text, RunningMetrics(), authoredSize, std::round(authoredSize * kSmallestShare), part, compose,
               keep);
}

void TextFit::ShowFirstWhole(Text& text, float& authoredSize, const std::vector<std::string>& choices) {
    if (choices.empty())
        return;
    if (authoredSize <= 0)
        authoredSize = text.fontSize;
    const TextMetrics metrics = RunningMetrics();
    const float smallest = std::round(authoredSize * kSmallestShare);
    std::size_t chosen = 0;
    if (metrics.Usable()) {
        Vec2 box;
        RectTransform::ObjectToCanvas(text.GetObject(), box);
        // Measured at the smallest size the fitting goes down to: the first that fits there is
        // whole. The fitting sets both the size and the text again.
        text.fontSize = smallest;
        while (chosen + 1 < choices.size()) {
            text.text = choices[chosen];
            if (Fits(Needed(text, box, metrics), box))
                break;
            ++chosen;
        }
    }
    ShowFitted(text, metrics, authoredSize, smallest, choices[chosen]);
}

}  // namespace dh
