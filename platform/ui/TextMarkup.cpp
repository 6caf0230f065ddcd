#include "platform/ui/TextMarkup.h"

#include <cctype>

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

struct Style {
    Color color;
    bool bold;
    enum class Kind { Color, Bold } kind;
};

}  // namespace

std::vector<TextSpan> TextMarkup::Parse(std::string_view text, bool richText, Color baseColor,
                                        bool baseBold) {
    std::vector<TextSpan> spans;
    auto emit = [&](std::string_view piece, const Color& color, bool bold) {
        if (piece.empty())
            return;
        if (!spans.empty() && spans.back().color == color && spans.back().bold == bold) {
            spans.back().text.append(piece);
        } else {
            spans.push_back({std::string(piece), color, bold});
        }
    };
    if (!richText) {
        emit(text, baseColor, baseBold);
        return spans;
    }
    std::vector<Style> stack;
    auto currentColor = [&] {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->kind == Style::Kind::Color)
                return it->color;
        }
        return baseColor;
    };
    auto currentBold = [&] {
        for (const Style& s : stack) {
            if (s.kind == Style::Kind::Bold)
                return true;
        }
        return baseBold;
    };
    auto closeInnermost = [&](Style::Kind kind) {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->kind == kind) {
                stack.erase(std::next(it).base());
                return true;
            }
        }
        return false;
    };

    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            emit(text.substr(i), currentColor(), currentBold());
            break;
        }
        emit(text.substr(i, lt - i), currentColor(), currentBold());
        std::size_t gt = text.find('>', lt + 1);
        std::size_t nextLt = text.find('<', lt + 1);
        if (gt == std::string_view::npos || (nextLt != std::string_view::npos && nextLt < gt)) {
            emit(text.substr(lt, 1), currentColor(), currentBold());
            i = lt + 1;
            continue;
        }
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        bool understood = false;
        if (tag.substr(0, 6) == "color=") {
            Color c;
            if (ParseColorValue(tag.substr(6), c)) {
                stack.push_back({c, false, Style::Kind::Color});
                understood = true;
            }
        } else if (tag == "/color") {
            understood = closeInnermost(Style::Kind::Color);
        } else if (tag == "b") {
            stack.push_back({{}, true, Style::Kind::Bold});
            understood = true;
        } else if (tag == "/b") {
            understood = closeInnermost(Style::Kind::Bold);
        }
        if (!understood)
            emit(text.substr(lt, gt - lt + 1), currentColor(), currentBold());
        i = gt + 1;
    }
    return spans;
}

std::string TextMarkup::Strip(std::string_view text) {
    std::string out;
    for (const TextSpan& s : Parse(text, true, Color::White(), false))
        out += s.text;
    return out;
}

}  // namespace dh
