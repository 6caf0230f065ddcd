/*
 * Walks UTF-8 text one sequence at a time. ValidLength judges the bytes at one position, and the
 * loops advance by its answer or, where it is 0, by a single byte, so they end even on malformed
 * input. Counting and cutting take such a byte as one code point, while Repair replaces it,
 * CleanTyped drops it and IsValid stops at it.
 */
#include "platform/ui/Utf8.h"

namespace dh {

namespace {
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    return c >= low && c <= high;
}
}  // namespace

std::size_t Utf8::ValidLength(std::string_view text, std::size_t i) {
    if (i >= text.size())
        return 0;
    // Reading past the end gives 0, which is no continuation byte, so a sequence cut off by the
    // end of the text fails the range checks below without a length test of its own.
    auto at = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0;
    };
    unsigned char c = at(0);
    if (c < 0x80)
        return 1;
    // The second byte's range is what rules out overlong forms (E0, F0), surrogates (ED) and
    // code points past U+10FFFF (F4); every later byte is a plain continuation byte.
    unsigned char low = 0x80, high = 0xBF;
    std::size_t length = 0;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. The bytes C3
    // A9 give 2; E2 82 at the end of the text gives 0, as at(2) reads 0.
    if (InRange(c, 0xC2, 0xDF)) {
        length = 2;
    } else if (InRange(c, 0xE0, 0xEF)) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (InRange(c, 0xF0, 0xF4)) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (!InRange(at(1), low, high))
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!InRange(at(k), 0x80, 0xBF))
            return 0;
    }
    return length;
}

std::size_t Utf8::SequenceLength(std::string_view text, std::size_t i) {
    std::size_t length = ValidLength(text, i);
    return length == 0 ? 1 : length;
}

bool Utf8::IsValid(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = ValidLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

std::string Utf8::Repair(std::string_view text, bool* repaired) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = ValidLength(text, i);
        if (length == 0) {
            out += kReplacement;
            // The flag is only ever raised, so the caller has to set it to false beforehand.
            if (repaired)
                *repaired = true;
            // Stepping one byte gives a mark for each bad byte: a lone E2 82 becomes two U+FFFD,
            // six bytes, so the result can outgrow the reserved size.
            length = 1;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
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
    // Ends as the start of the final sequence; for a single code point that is 0, which leaves an
    // empty string.
    std::size_t last = 0;
    for (std::size_t i = 0; i < text.size(); i += SequenceLength(text, i))
        last = i;
    return std::string(text.substr(0, text.empty() ? 0 : last));
}

std::string Utf8::CleanTyped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t length = ValidLength(text, i);
        unsigned char c = static_cast<unsigned char>(text[i]);
        bool malformed = length == 0;
        // The C1 controls are written C2 80 to C2 9F. A length of 2 guarantees that text[i + 1]
        // exists.
        bool control = length == 1
                           ? (c < 0x20 || c == 0x7F)
                           : length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0;
        if (!malformed && !control)
            out.append(text.substr(i, length));
        i += malformed ? 1 : length;
    }
    return out;
}

}  // namespace dh
