/*
 * Makes server text fit to show: one function cleans and shortens a string, the other accepts a
 * string as a number only when all of it is one.
 */
#include "game/leaderboard/LBServerText.h"

#include <charconv>

#include "platform/ui/Utf8.h"

namespace dh::LBServerText {

std::string Shortened(std::string_view text, std::size_t maxCodePoints) {
    // Without this, maxCodePoints - 1 below would wrap around to a huge count.
    if (maxCodePoints == 0)
        return std::string();
    // A server may send anything: only well-formed text without control characters is drawn.
    std::string clean = Utf8::CleanTyped(text);
    if (Utf8::CodePointCount(clean) <= maxCodePoints)
        return clean;
    // With a limit of 32, a text of 40 code points becomes its first 31 and the ellipsis.
    return Utf8::Truncate(clean, maxCodePoints - 1) + "\u2026";
}

std::optional<int> WholeNumber(std::string_view text) {
    const char* space = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(space);
    if (first == std::string_view::npos)
        return std::nullopt;
    text = text.substr(first, text.find_last_not_of(space) - first + 1);
    // from_chars alone would take "-3", so the sign has to be ruled out first.
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits too large for an int, such as "99999999999", end up here through the error code.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace dh::LBServerText
