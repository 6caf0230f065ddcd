#include "platform/ui/TextMarkup.h"

#include <cctype>

#include "platform/ui/Utf8.h"

namespace dh {

namespace {

bool ColorByName(std::string_view name, Color& out) {
    struct Named {
        const char* name;
        Color color;
    };
    static const Named names[] = {
        {"white", {1, 1, 1, 1}},         {"black", {0, 0, 0, 1}},        {"red", {1, 0, 0, 1}},
        {"green", {0, 0.5f, 0, 1}},      {"blue", {0, 0, 1, 1}},         {"yellow", {1, 0.92f, 0.016f, 1}},
        {"orange", {1, 0.647f, 0, 1}},   {"purple", {0.5f, 0, 0.5f, 1}}, {"grey", {0.5f, 0.5f, 0.5f, 1}},
        {"gray", {0.5f, 0.5f, 0.5f, 1}}, {"cyan", {0, 1, 1, 1}},         {"magenta", {1, 0, 1, 1}},
    };
    for (const Named& n : names) {
        if (name == n.name) {
            out = n.color;
            return true;
        }
    }
    return false;
}

bool ParseColorValue(std::string_view v, Color& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = v.substr(1, v.size() - 2);
    }
    if (!v.empty() && v[0] == '#')
        return Color::FromHex(std::string(v).c_str(), out);
    return ColorByName(v, out);
}

bool Opens(MarkupPiece::Kind kind) {
    return kind == MarkupPiece::Kind::OpenColor || kind == MarkupPiece::Kind::OpenBold;
}

// Ends the innermost open style of the kind a closing piece closes; false when none is open.
bool CloseInnermost(std::vector<MarkupPiece>& stack, MarkupPiece::Kind closing) {
    MarkupPiece::Kind opening =
        closing == MarkupPiece::Kind::CloseColor ? MarkupPiece::Kind::OpenColor : MarkupPiece::Kind::OpenBold;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->kind == opening) {
            stack.erase(std::next(it).base());
            return true;
        }
    }
    return false;
}

// Follows a tag: an opening one goes on the stack of open styles, a closing one ends one.
void Follow(std::vector<MarkupPiece>& stack, const MarkupPiece& tag) {
    if (Opens(tag.kind))
        stack.push_back(tag);
    else
        CloseInnermost(stack, tag.kind);
}

}  // namespace

std::vector<MarkupPiece> TextMarkup::Pieces(std::string_view text, bool richText) {
    std::vector<MarkupPiece> pieces;
    auto visible = [&](std::string_view piece) {
        if (piece.empty())
            return;
        // Neighbouring visible runs are one stretch of the original text: join them.
        if (!pieces.empty() && pieces.back().kind == MarkupPiece::Kind::Visible &&
            pieces.back().text.data() + pieces.back().text.size() == piece.data()) {
            pieces.back().text = {pieces.back().text.data(), pieces.back().text.size() + piece.size()};
        } else {
            pieces.push_back({MarkupPiece::Kind::Visible, piece, {}});
        }
    };
    if (!richText) {
        visible(text);
        return pieces;
    }
    // The open styles, innermost last: a closing tag is markup only while its kind is open.
    std::vector<MarkupPiece> open;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            visible(text.substr(i));
            break;
        }
        visible(text.substr(i, lt - i));
        std::size_t gt = text.find('>', lt + 1);
        std::size_t nextLt = text.find('<', lt + 1);
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt)) {
            visible(text.substr(lt, 1));
            i = lt + 1;
            continue;
        }
        std::string_view whole = text.substr(lt, gt - lt + 1);
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        Color c;
        if (tag.substr(0, 6) == "color=" && ParseColorValue(tag.substr(6), c)) {
            pieces.push_back({MarkupPiece::Kind::OpenColor, whole, c});
            open.push_back(pieces.back());
        } else if (tag == "/color" && CloseInnermost(open, MarkupPiece::Kind::CloseColor)) {
            pieces.push_back({MarkupPiece::Kind::CloseColor, whole, {}});
        } else if (tag == "b") {
            pieces.push_back({MarkupPiece::Kind::OpenBold, whole, {}});
            open.push_back(pieces.back());
        } else if (tag == "/b" && CloseInnermost(open, MarkupPiece::Kind::CloseBold)) {
            pieces.push_back({MarkupPiece::Kind::CloseBold, whole, {}});
        } else {
            visible(whole);
        }
        i = gt + 1;
    }
    return pieces;
}

std::vector<TextSpan> TextMarkup::Parse(std::string_view text, bool richText, Color baseColor,
                                        bool baseBold) {
    std::vector<TextSpan> spans;
    // The open styles, innermost last; a closing tag ends the innermost of its kind.
    std::vector<MarkupPiece> stack;
    for (const MarkupPiece& piece : Pieces(text, richText)) {
        if (piece.kind != MarkupPiece::Kind::Visible) {
            Follow(stack, piece);
            continue;
        }
        Color color = baseColor;
        bool bold = baseBold;
        for (const MarkupPiece& open : stack) {
            if (open.kind == MarkupPiece::Kind::OpenColor)
                color = open.color;
            else
                bold = true;
        }
        if (!spans.empty() && spans.back().color == color && spans.back().bold == bold)
            spans.back().text.append(piece.text);
        else
            spans.push_back({std::string(piece.text), color, bold});
    }
    return spans;
}

std::size_t TextMarkup::VisibleCount(std::string_view text, bool richText) {
    std::size_t n = 0;
    for (const MarkupPiece& piece : Pieces(text, richText)) {
        if (piece.kind == MarkupPiece::Kind::Visible)
            n += Utf8::CodePointCount(piece.text);
    }
    return n;
}

std::string TextMarkup::Cut(std::string_view text, std::size_t kept, bool keepEnd, std::string_view mark,
                            bool richText) {
    std::vector<MarkupPiece> pieces = Pieces(text, richText);
    std::vector<MarkupPiece> stack;
    std::string out;
    if (!keepEnd) {
        // The pieces up to the last kept letter, the mark in the style in force there, then a
        // closing tag for every style still open, innermost first.
        std::size_t left = kept;
        for (const MarkupPiece& piece : pieces) {
            if (left == 0)
                break;
            if (piece.kind == MarkupPiece::Kind::Visible) {
                std::string part = Utf8::Truncate(piece.text, left);
                left -= Utf8::CodePointCount(part);
                out += part;
                continue;
            }
            out += piece.text;
            Follow(stack, piece);
        }
        out += mark;
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            out += it->kind == MarkupPiece::Kind::OpenColor ? "</color>" : "</b>";
        return out;
    }
    // The styles open where the kept letters start are opened again before the mark, and the text
    // goes on from there as written, its own closing tags closing them.
    std::size_t skip = VisibleCount(text, richText);
    skip = skip > kept ? skip - kept : 0;
    std::size_t from = text.size();  // the byte where the kept letters start
    for (const MarkupPiece& piece : pieces) {
        std::size_t at = std::size_t(piece.text.data() - text.data());
        if (skip == 0) {
            from = at;
            break;
        }
        if (piece.kind == MarkupPiece::Kind::Visible) {
            std::string dropped = Utf8::Truncate(piece.text, skip);
            skip -= Utf8::CodePointCount(dropped);
            if (skip == 0) {
                from = at + dropped.size();
                break;
            }
        } else {
            Follow(stack, piece);
        }
    }
    for (const MarkupPiece& open : stack)
        out += open.text;
    out += mark;
    out += text.substr(from);
    return out;
}

std::string TextMarkup::Strip(std::string_view text) {
    std::string out;
    for (const TextSpan& s : Parse(text, true, Color::White(), false))
        out += s.text;
    return out;
}

}  // namespace dh
