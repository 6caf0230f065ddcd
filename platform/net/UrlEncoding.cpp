/*
 * Converts bytes to percent-escaped text and back, one byte at a time and with no knowledge of
 * UTF-8. Both public encoders share one local routine and differ in how a space is written; whole
 * forms are built from the form-style one. A form body is cut at "&" and "=" before it is
 * unescaped, so an escaped separator inside a value survives the round trip.
 */
#include "platform/net/UrlEncoding.h"

#include <algorithm>

namespace dh {

namespace {

bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Encode(std::string_view text, bool spaceAsPlus) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Where char is signed, a byte above 7F would be negative and c >> 4 would index outside
        // kHex. As unsigned, C3 gives "%C3".
        auto c = static_cast<unsigned char>(ch);
        if (IsUnreserved(c)) {
            out += ch;
        } else if (c == ' ' && spaceAsPlus) {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace

std::string UrlEncoding::EncodeComponent(std::string_view text) {
    return Encode(text, false);
}

std::string UrlEncoding::EncodeFormValue(std::string_view text) {
    return Encode(text, true);
}

std::string UrlEncoding::EncodeForm(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // After the first field the body holds at least "=", so this test works even when that
        // field's name is empty.
        if (!body.empty())
            body += '&';
        body += EncodeFormValue(name);
        body += '=';
        body += EncodeFormValue(value);
    }
    return body;
}

std::optional<std::string> UrlEncoding::Decode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Needs "%" and two digits: "%4" leaves 2 bytes and fails here, which also keeps the
            // two reads below in range.
            if (text.size() - i < 3)
                return std::nullopt;
            int high = HexValue(text[i + 1]);
            int low = HexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            out += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<UrlEncoding::Fields> UrlEncoding::DecodeForm(std::string_view body) {
    Fields fields;
    while (!body.empty()) {
        std::string_view part = body.substr(0, body.find('&'));
        // Drops the part and its "&"; the last part has no "&", so the count is capped at what is
        // left.
        body.remove_prefix(std::min(body.size(), part.size() + 1));
        if (part.empty())
            continue;
        size_t equals = part.find('=');
        auto name = Decode(part.substr(0, equals), true);
        // Splits at the first "=" alone: "a=b=c" gives "a" and "b=c", and a bare "a" gets an empty
        // value.
        auto value =
            Decode(equals == std::string_view::npos ? std::string_view() : part.substr(equals + 1), true);
        if (!name || !value)
            return std::nullopt;
        fields.emplace_back(std::move(*name), std::move(*value));
    }
    return fields;
}

}  // namespace dh
