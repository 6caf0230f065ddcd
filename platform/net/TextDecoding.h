#pragma once
// Turns a response body into UTF-8 text: the character set named by the content type is
// converted (iconv), and bytes that are not valid in it become U+FFFD so that no broken text
// reaches the screen.
#include <string>
#include <string_view>

namespace dh {

class TextDecoding {
public:
    struct Result {
        bool ok = false;        // false: the character set is unknown; error says which
        bool repaired = false;  // some bytes were not valid and were replaced
        std::string text;
        std::string error;
    };

    // The charset parameter of a Content-Type value, lower-cased; "" when there is none.
    static std::string CharsetOf(std::string_view contentType);
    // bytes in charset ("" meaning UTF-8) as UTF-8.
    static Result ToUtf8(std::string_view bytes, std::string_view charset);
    // Valid UTF-8 is kept; every byte that does not start a valid sequence becomes U+FFFD.
    static std::string RepairUtf8(std::string_view bytes, bool& repaired);
};

}  // namespace dh
