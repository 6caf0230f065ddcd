/*
 * Copies the text bytewise, which suits UTF-8 because "<" never occurs inside a multi-byte
 * character.
 */
#include "game/leaderboard/LBMarkupEscape.h"

namespace dh {

std::string LBMarkupEscape::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '<')
            out += Joiner;
    }
    return out;
}

}  // namespace dh
