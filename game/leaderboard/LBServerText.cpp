/*
 * Bounds server text in one pass over its bytes, and accepts a number only when the whole trimmed
 * text is one.
 */
#include "game/leaderboard/LBServerText.h"

#include <charconv>

namespace dh::LBServerText {

namespace {
bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}
}  // namespace

std::string Shortened(std::string_view text, std::size_t maxCodePoints) {
    // Without this, maxCodePoints - 1 would wrap below and the full text would come back with an
    // ellipsis added.
    if (maxCodePoints == 0)
        return std::string();
    // Where each of the first maxCodePoints + 1 code points starts; stops early on long texts.
    std::size_t points = 0;
    std::size_t keepEnd = text.size();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (Continuation(text[at]) && at > 0)
            continue;
        // With a limit of 3, "abcde" sets keepEnd at "c" and stops at "d", giving "ab…", while
        // "abc" runs to the end of the loop and comes back whole.
        if (points == maxCodePoints - 1)
            keepEnd = at;
        if (points == maxCodePoints)
            return std::string(text.substr(0, keepEnd)) + "\u2026";
        ++points;
    }
    return std::string(text);
}

std::optional<int> WholeNumber(std::string_view text) {
    const char* space = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    // std::from_chars would accept a leading minus, so signs are refused here; a value too large
    // for an int fails below.
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace dh::LBServerText
