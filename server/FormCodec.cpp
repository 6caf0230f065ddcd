/*
 * Encodes and decodes percent-escaped text and splits form data into key and value pairs.
 * ParsePairs cuts the raw text at its separators first and decodes each half afterwards, so an
 * escaped separator stays part of the data. It stops at the first error and then returns no pairs
 * at all.
 */
#include "FormCodec.h"

#include <algorithm>

namespace dh {

int FormCodec::HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> FormCodec::Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must lie inside the text: in "%4" the index i + 2 is 2, equal to the
            // size, and the text is refused.
            if (i + 2 >= text.size()) {
                return std::nullopt;
            }
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return std::nullopt;
            }
            // "%4A" gives 4 * 16 + 10 = 74, the letter J. The result is not decoded again, so
            // "%2541" becomes "%41".
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormCodec::Encode(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, so that bytes from 128 up give a shift result of 8 to 15 and not a negative index
    // into hex.
    for (unsigned char c : text) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    return out;
}

FormCodec::ParseResult FormCodec::ParsePairs(std::string_view text) {
    ParseResult result;
    Pairs pairs;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view segment = text.substr(start, end - start);
        // After the last segment start is one past the size, which ends the loop: "a=1&b=2" has 7
        // characters and start goes 0, 4, 8.
        start = end + 1;
        if (segment.empty()) {
            continue;
        }
        size_t equals = segment.find('=');
        // Without "=" the position is npos and substr takes the whole segment as the key.
        std::string_view rawKey = segment.substr(0, equals);
        std::string_view rawValue =
            equals == std::string_view::npos ? std::string_view{} : segment.substr(equals + 1);
        auto key = Decode(rawKey);
        auto value = Decode(rawValue);
        if (!key || !value) {
            result.error = "malformed percent escape";
            return result;
        }
        // Compares decoded keys, so "a" and "%61" count as the same key.
        if (Find(pairs, *key) != nullptr) {
            result.error = "a key appears twice";
            return result;
        }
        pairs.emplace_back(std::move(*key), std::move(*value));
    }
    result.pairs = std::move(pairs);
    return result;
}

const std::string* FormCodec::Find(const Pairs& pairs, std::string_view key) {
    auto it = std::find_if(pairs.begin(), pairs.end(), [&](const auto& pair) { return pair.first == key; });
    return it == pairs.end() ? nullptr : &it->second;
}

}  // namespace dh
