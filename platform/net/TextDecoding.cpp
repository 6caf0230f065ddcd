/*
 * Turns received bytes into valid UTF-8 in two steps: CharsetOf takes the character set from a
 * content type header, and ToUtf8 converts from it. Text that is already UTF-8, or names no
 * charset, is only checked and repaired; other charsets go through iconv. Undecodable bytes become
 * replacement characters and set the repaired flag, so conversion fails only when the charset name
 * is unusable.
 */
#include "platform/net/TextDecoding.h"

#include <iconv.h>

#include <cerrno>

namespace dh {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// ASCII only, so the result does not depend on the process locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Length of the valid UTF-8 sequence at the start of s, or 0.
size_t ValidSequence(std::string_view s) {
    // Plain char may be signed, which would make bytes from 0x80 up compare as negative.
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    // The bounds check makes a sequence cut off at the end of s count as invalid. The first byte
    // has no such check, so s must not be empty.
    auto cont = [&](size_t i) { return i < s.size() && (b(i) & 0xC0) == 0x80; };
    unsigned char c = b(0);
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF)
        return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2))
            return 0;
        if (c == 0xE0 && b(1) < 0xA0)
            return 0;  // overlong
        if (c == 0xED && b(1) >= 0xA0)
            return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3))
            return 0;
        if (c == 0xF0 && b(1) < 0x90)
            return 0;  // overlong
        if (c == 0xF4 && b(1) >= 0x90)
            return 0;  // past U+10FFFF
        return 4;
    }
    // Stray continuation bytes, 0xC0 and 0xC1 (always overlong) and anything above 0xF4 end up
    // here.
    return 0;
}

// Only names made of these can reach iconv: no "//" suffixes that change how it converts.
bool IsCharsetName(std::string_view name) {
    if (name.empty() || name.size() > 40)
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.' || c == ':' || c == '+';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace

std::string TextDecoding::CharsetOf(std::string_view contentType) {
    // Parameters follow the media type: "text/plain; charset=windows-1251; format=flowed".
    size_t semicolon = contentType.find(';');
    // Each round cuts off everything up to the last semicolon found and looks for the next one
    // before any `continue`, so skipped parameters still advance the loop. The first charset
    // parameter wins: `text/html; Charset="UTF-8"` yields utf-8.
    while (semicolon != std::string_view::npos) {
        contentType.remove_prefix(semicolon + 1);
        semicolon = contentType.find(';');
        std::string_view parameter = Trim(contentType.substr(0, semicolon));
        size_t equals = parameter.find('=');
        if (equals == std::string_view::npos)
            continue;
        std::string name;
        for (char c : Trim(parameter.substr(0, equals)))
            name += Lower(c);
        if (name != "charset")
            continue;
        std::string_view value = Trim(parameter.substr(equals + 1));
        // The size test keeps a lone quote from serving as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::string charset;
        for (char c : value)
            charset += Lower(c);
        return charset;
    }
    return "";
}

// `repaired` is only ever set to true, so the caller must initialise it.
std::string TextDecoding::RepairUtf8(std::string_view bytes, bool& repaired) {
    std::string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        size_t n = ValidSequence(bytes);
        if (n == 0) {
            out += kReplacement;
            repaired = true;
            // Skipping a single byte lets valid text right after the damage survive: E2 82 41
            // becomes two replacements and then "A".
            n = 1;
        } else {
            out.append(bytes.data(), n);
        }
        bytes.remove_prefix(n);
    }
    return out;
}

TextDecoding::Result TextDecoding::ToUtf8(std::string_view bytes, std::string_view charset) {
    Result result;
    // The comparison is case-sensitive and relies on the lower-case names CharsetOf returns.
    if (charset.empty() || charset == "utf-8" || charset == "utf8") {
        result.ok = true;
        result.text = RepairUtf8(bytes, result.repaired);
        return result;
    }
    std::string name(charset);
    if (!IsCharsetName(name)) {
        result.error = "unsupported character set \"" + name + "\"";
        return result;
    }
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        result.error = "unsupported character set \"" + name + "\"";
        return result;
    }
    // A first guess that the loop enlarges when needed: 10 input bytes get 36. The extra 16 give
    // very short inputs some room.
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    while (inLeft > 0) {
        // Worked out anew each round because growing `out` may move its buffer.
        char* dst = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t rc = iconv(converter, &in, &inLeft, &dst, &outLeft);
        // iconv updates its pointers and counts even when it stops early, so text converted before
        // the stop is kept.
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        // Only the output room ran out; `in` already points at the first unconverted byte, so the
        // next round carries on from there.
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
        } else {
            // EILSEQ: a byte the charset does not define; EINVAL: a sequence cut off at the end.
            out.replace(used, 0, kReplacement);
            used += kReplacement.size();
            if (out.size() < used + 16)
                out.resize(out.size() * 2);
            // Stepping over one byte guarantees progress, so the loop ends even if every byte is
            // bad.
            ++in;
            --inLeft;
            result.repaired = true;
        }
    }
    iconv_close(converter);
    // Cuts off the unused zero bytes of the working buffer.
    out.resize(used);
    result.ok = true;
    result.text = std::move(out);
    return result;
}

}  // namespace dh
