/*
 * Steps through UTF-8 text one code point at a time. SequenceLength sets the stride of each loop,
 * and as it returns at least 1, the loops also get through broken input, counting a stray byte as
 * one code point.
 */
#include "platform/ui/Utf8.h"

namespace dh {

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

// The index must lie inside the text, because the byte there is read unchecked.
std::size_t Utf8::SequenceLength(std::string_view text, std::size_t i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t want = 1;
    if (c >= 0xF0 && c <= 0xF4)
        want = 4;
    else if (c >= 0xE0)
        want = 3;
    else if (c >= 0xC2 && c <= 0xDF)
        want = 2;
    else
        return 1;
    // Bytes from 0xF5 up also land in the three-byte branch above; no sequence starts with them,
    // so they stand alone.
    if (c >= 0xF5)
        return 1;
    if (i + want > text.size())
        return 1;
    for (std::size_t k = 1; k < want; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(text[i + k])))
            return 1;
    }
    return want;
}

std::size_t Utf8::CodePointCount(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        ++n;
    return n;
}

std::string Utf8::Truncate(std::string_view text, std::size_t maxCodePoints) {
    std::size_t i = 0, n = 0;
    while (i < text.size() && n < maxCodePoints) {
        i += SequenceLength(text, i);
        ++n;
    }
    return std::string(text.substr(0, i));
}

std::string Utf8::DropLast(std::string_view text) {
    // Ends as the start of the final code point: for two Cyrillic letters (4 bytes) it goes 0, 2,
    // and the first 2 bytes are kept.
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        last = i;
    return std::string(text.substr(0, text.empty() ? 0 : last));
}

std::string Utf8::CleanTyped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = SequenceLength(text, i);
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool malformed = len == 1 && c >= 0x80;
        bool control = len == 1 && (c < 0x20 || c == 0x7F);
        if (!malformed && !control)
            out.append(text.substr(i, len));
        i += len;
    }
    return out;
}

}  // namespace dh
