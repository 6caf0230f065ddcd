#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dh {

// Percent-encoding as URL-encoded forms and query strings use it. The game escapes each value of
// the rank upload and then the form escapes the whole field again, so the same rules are applied
// twice on the way in; keys may appear only once at each level so that a crafted nickname cannot
// add or replace a field.
class FormCodec {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    struct ParseResult {
        std::optional<Pairs> pairs;
        std::string error;
    };

    // The value of one hex digit, or -1 for any other character.
    static int HexValue(char c);

    // "%XX" escapes and "+" as space; nullopt for a "%" not followed by two hex digits.
    static std::optional<std::string> Decode(std::string_view text);

    // Escapes every byte but the unreserved ones (letters, digits, "-._~").
    static std::string Encode(std::string_view text);

    // Splits "a=1&b=2" into decoded pairs, in order. Empty segments are skipped; a segment
    // without "=" is a key with an empty value. A key seen twice is an error.
    static ParseResult ParsePairs(std::string_view text);

    // The value of key in pairs, or nullptr.
    static const std::string* Find(const Pairs& pairs, std::string_view key);
};

}  // namespace dh
