#include "platform/ui/TextLayout.h"

#include <string>

#include "platform/ui/Utf8.h"

namespace dh {

namespace {

enum class PieceKind { Word, Space, Break };

struct Piece {
    std::string_view text;
    const TextSpan* style;
    PieceKind kind;
};

std::vector<Piece> Split(const std::vector<TextSpan>& spans) {
    std::vector<Piece> pieces;
    for (const TextSpan& span : spans) {
        std::string_view t = span.text;
        std::size_t i = 0;
        while (i < t.size()) {
            char c = t[i];
            if (c == '\n') {
                pieces.push_back({t.substr(i, 1), &span, PieceKind::Break});
                ++i;
                continue;
            }
            bool space = c == ' ' || c == '\t';
            std::size_t j = i;
            while (j < t.size() && t[j] != '\n' && ((t[j] == ' ' || t[j] == '\t') == space))
                ++j;
            pieces.push_back({t.substr(i, j - i), &span, space ? PieceKind::Space : PieceKind::Word});
            i = j;
        }
    }
    return pieces;
}

void Append(TextLine& line, std::string_view text, const TextSpan& style, float width) {
    if (text.empty())
        return;
    if (!line.spans.empty() && line.spans.back().color == style.color &&
        line.spans.back().bold == style.bold) {
        line.spans.back().text.append(text);
    } else {
        line.spans.push_back({std::string(text), style.color, style.bold});
    }
    line.width += width;
}

// The line as it will be drawn, span by span: kerning makes that a little wider than the sum of
// its words measured one by one, enough to push a full line past its box.
float DrawnWidth(const TextLine& line, const TextLayout::Measure& measure) {
    float width = 0;
    for (const TextSpan& span : line.spans)
        width += measure(span.text, span.bold);
    return width;
}

}  // namespace

std::vector<TextLine> TextLayout::Lines(const std::vector<TextSpan>& spans, float maxWidth,
                                        const Measure& measure) {
    std::vector<TextLine> lines(1);
    std::vector<Piece> pieces = Split(spans);
    std::vector<const Piece*> pendingSpaces;
    bool wrappedLine = false;  // the current line began because the previous one was full

    auto newLine = [&](bool wrapped) {
        lines.emplace_back();
        pendingSpaces.clear();
        wrappedLine = wrapped;
    };

    for (std::size_t i = 0; i < pieces.size();) {
        const Piece& p = pieces[i];
        if (p.kind == PieceKind::Break) {
            newLine(false);
            ++i;
            continue;
        }
        if (p.kind == PieceKind::Space) {
            if (!(wrappedLine && lines.back().spans.empty()))
                pendingSpaces.push_back(&p);
            ++i;
            continue;
        }
        std::size_t end = i;
        float groupWidth = 0;
        while (end < pieces.size() && pieces[end].kind == PieceKind::Word) {
            groupWidth += measure(pieces[end].text, pieces[end].style->bold);
            ++end;
        }
        float spaceWidth = 0;
        for (const Piece* s : pendingSpaces)
            spaceWidth += measure(s->text, s->style->bold);

        TextLine& line = lines.back();
        bool lineEmpty = line.spans.empty();
        const bool wraps =
            maxWidth > 0 && !lineEmpty && DrawnWidth(line, measure) + spaceWidth + groupWidth > maxWidth;
        if (wraps) {
            newLine(true);
            spaceWidth = 0;
        } else {
            for (const Piece* s : pendingSpaces)
                Append(lines.back(), s->text, *s->style, measure(s->text, s->style->bold));
            pendingSpaces.clear();
        }

        // A word that fits where it is, by the width its line is drawn with, stays whole even when
        // its pieces measured one by one add up to a little more.
        if (maxWidth > 0 && (wraps || lineEmpty) && lines.back().width + groupWidth > maxWidth) {
            // Wider than a whole line: break between letters.
            for (std::size_t k = i; k < end; ++k) {
                std::string_view t = pieces[k].text;
                bool bold = pieces[k].style->bold;
                std::size_t start = 0;
                for (std::size_t pos = 0; pos < t.size();) {
                    std::size_t next = pos + Utf8::SequenceLength(t, pos);
                    float w = measure(t.substr(start, next - start), bold);
                    bool placedSomething = pos > start || !lines.back().spans.empty();
                    if (lines.back().width + w > maxWidth && placedSomething) {
                        Append(lines.back(), t.substr(start, pos - start), *pieces[k].style,
                               measure(t.substr(start, pos - start), bold));
                        newLine(true);
                        start = pos;
                        continue;
                    }
                    pos = next;
                }
                Append(lines.back(), t.substr(start), *pieces[k].style, measure(t.substr(start), bold));
            }
        } else {
            for (std::size_t k = i; k < end; ++k) {
                Append(lines.back(), pieces[k].text, *pieces[k].style,
                       measure(pieces[k].text, pieces[k].style->bold));
            }
        }
        i = end;
    }
    // Spaces typed at the end of a line still count (a caret after them must sit there).
    for (const Piece* s : pendingSpaces)
        Append(lines.back(), s->text, *s->style, measure(s->text, s->style->bold));
    return lines;
}

}  // namespace dh
