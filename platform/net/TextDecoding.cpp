/*
 * Turns bytes in a declared charset into UTF-8. CharsetOf takes the lower-case charset name from a
 * content type, and ToUtf8 uses such a name: UTF-8 or no name goes to Utf8::Repair, another name
 * that passes the check goes to iconv. Bad bytes do not fail a conversion, they are repaired and
 * flagged; only an unusable charset gives an error.
 */
#include "platform/net/TextDecoding.h"

#include <iconv.h>

#include <cerrno>

#include "platform/ui/Utf8.h"

namespace dh {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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
    while (semicolon != std::string_view::npos) {
        contentType.remove_prefix(semicolon + 1);
        // Looked up before the parameter is examined, so that each continue below moves on to the
        // next one. At the last parameter it is npos: substr then takes the rest and the loop
        // ends.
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
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::string charset;
        for (char c : value)
            charset += Lower(c);
        return charset;
    }
    return "";
}

std::string TextDecoding::RepairUtf8(std::string_view bytes, bool& repaired) {
    return Utf8::Repair(bytes, &repaired);
}

TextDecoding::Result TextDecoding::ToUtf8(std::string_view bytes, std::string_view charset) {
    Result result;
    // The comparison expects lower case, as CharsetOf returns it; "UTF-8" in capitals would go
    // through iconv instead.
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
    std::string out(bytes.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    size_t used = 0;
    while (inLeft > 0) {
        char* dst = out.data() + used;
        size_t outLeft = out.size() - used;
        size_t rc = iconv(converter, &in, &inLeft, &dst, &outLeft);
        // Kept as an offset because growing the string may move its buffer; dst is worked out
        // afresh on each pass.
        used = out.size() - outLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // iconv has already moved in and inLeft past what it converted, so the next pass goes
            // on from there.
            out.resize(out.size() * 2);
        } else {
            // EILSEQ: a byte the charset does not define; EINVAL: a sequence cut off at the end.
            out.replace(used, 0, kReplacement);
            used += kReplacement.size();
            if (out.size() < used + 16)
                out.resize(out.size() * 2);
            ++in;
            --inLeft;
            result.repaired = true;
        }
    }
    iconv_close(converter);
    out.resize(used);
    result.ok = true;
    result.text = std::move(out);
    return result;
}

}  // namespace dh
