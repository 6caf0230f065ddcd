#pragma once
// UTF-8 helpers for text that enters the game (typed, pasted, read from a file or a server):
// only well-formed UTF-8 is taken as a code point (no surrogates, nothing past U+10FFFF, no
// overlong forms), and limits are counted in code points, not bytes, so that a Cyrillic name is
// cut after the same number of letters as a Latin one.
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
    // Byte length of the well-formed sequence starting at text[i], or 0 when none starts there.
    static std::size_t ValidLength(std::string_view text, std::size_t i);
    // Byte length of the code point starting at text[i] (1 for a byte that starts none).
    static std::size_t SequenceLength(std::string_view text, std::size_t i);
    static bool IsValid(std::string_view text);
    // Valid UTF-8 is kept; every byte that starts no well-formed sequence becomes U+FFFD.
    static std::string Repair(std::string_view text, bool* repaired = nullptr);
    // What a player may type into a name: malformed bytes and control characters (line breaks,
    // tabs, escapes, and the C1 controls U+0080 to U+009F) are dropped.
    static std::string CleanTyped(std::string_view text);
};

}  // namespace dh
