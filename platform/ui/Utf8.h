#pragma once
// UTF-8 helpers for what players type: limits are counted in code points, not bytes, so a
// Cyrillic name is cut after the same number of letters as a Latin one.
#include <cstddef>
#include <string>
#include <string_view>

namespace dh {

class Utf8 {
public:
    static std::size_t CodePointCount(std::string_view text);
    // The first `maxCodePoints` code points of `text`.
    static std::string Truncate(std::string_view text, std::size_t maxCodePoints);
    // `text` without its last code point.
    static std::string DropLast(std::string_view text);
    // Byte length of the code point starting at text[i] (1 for a stray byte).
    static std::size_t SequenceLength(std::string_view text, std::size_t i);
    // Removes control characters (line breaks, tabs, escapes) and malformed bytes.
    static std::string CleanTyped(std::string_view text);
};

}  // namespace dh
