/*
 * Writes leaderboard answers as plain text, with '=' between fields and a newline between entries.
 * Names pass through SafeName(), so they cannot add a field or a line.
 */
#include "ResponseText.h"

namespace dh {

std::string ResponseText::TopList(const std::vector<TopEntry>& entries) {
    std::string out;
    for (const TopEntry& entry : entries) {
        if (!out.empty()) {
            out += '\n';
        }
        out += std::to_string(entry.position);
        out += '=';
        out += std::to_string(entry.record.profileImageNumber);
        out += '=';
        out += std::to_string(entry.record.score);
        out += '=';
        out += SafeName(entry.record.username);
    }
    return out;
}

std::string ResponseText::Rank(const RankAnswer& answer) {
    // A player at position 7 of 120 gives "7=120", one without a position "-=120".
    std::string out = answer.position ? std::to_string(*answer.position) : std::string("-");
    out += '=';
    out += std::to_string(answer.count);
    return out;
}

std::string ResponseText::SafeName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size(); ++i) {
        auto c = static_cast<unsigned char>(name[i]);
        // Newlines fall under the control characters, so "a=b" and "a\nb" both become "a b".
        if (c == '=' || c < 0x20 || c == 0x7f) {
            out += ' ';
        } else if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9f) {
            // U+0080..U+009F, the C1 controls, in their two-byte UTF-8 form.
            out += ' ';
            // Skips the second byte, so the pair becomes one space.
            ++i;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace dh
